// The case list's search and work lists compose with the level's own list;
// a person's other IPRAs in the IPRA panel move the list.
#include "data/dm.h"
#include "pages/lists/close_ipra_button.h"
#include "pages/lists/close_ipra_dialog.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/work_list_bar.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"
#include "records/ipra_close.h"
#include "records/ipra_states.h"
#include "records/prg.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::OrgIpraFixture;

// What the page lists is read from the shared query dm->adoqOrgIpra, not from the widgets, so a
// case checks the data that the page's actions have left there.
class TestOrgIpraLists : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    // Returns the ids in row order, so a comparison with a list checks the sorting too.
    QList<int> listed() {
        QList<int> out;
        Query& q = dm->adoqOrgIpra;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(u"id"_qs)).toInt();
        return out;
    }
    // flush() follows setText() directly, so the new list is there when the caller reads it on the
    // next line.
    void search(const QString& text) {
        f_->page().searchOrg->eSearch->setText(text);
        f_->page().searchOrg->flush();
    }
    // Makes a case for the organisation, then overwrites its surname and SNILS. Both are placed in
    // the SQL text as they are, so they must not contain a single quote.
    int named(int org, const QString& lname, const QString& snils) {
        const int id = f_->caseFor(org);
        f_->db().exec(
            u"update prg set lname='%1', snils='%2' where id=%3"_qs.arg(lname, snils).arg(id));
        return id;
    }

  private slots:
    // Qt Test runs init() and cleanup() around every test function, so each one gets a new fixture
    // and page.
    void init() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanup() { f_.reset(); }

    // Both surnames contain the searched text, whatever its case, but the second person belongs to
    // organisation 22. One hit shows that the search narrows the organisation's own list.
    void searchStaysWithinTheOrganisationsCases() {
        const int own = named(21, u"Кузнецов"_qs, u"100-000-000 01"_qs);
        named(22, u"Кузнецова"_qs, u"100-000-000 02"_qs);
        f_->openPage(21, 0);
        search(u"кузнецов"_qs);
        QCOMPARE(listed(), QList<int>{own});
        QCOMPARE(f_->page().searchOrg->lFound->text(), u"Найдено: 1"_qs);
        QVERIFY(f_->page().workOrg->cbWorkOrg->isHidden());
    }

    // A search that lists nothing shows no case: the panels of the case shown before would
    // be taken for a listed one. Clearing it shows the first case again.
    void anEmptyResultShowsNoCase() {
        const int own = named(26, u"Соколов"_qs, u"100-000-000 06"_qs);
        f_->openPage(26, 0);
        f_->clickCase(own);
        OrgIpraPage& page = f_->page();
        QVERIFY(page.casePanels->pOrgPers->isVisible());
        search(u"нет такого"_qs);
        QVERIFY(listed().isEmpty());
        // Hiding the panels is not enough: the current case must be null too, or code that uses it
        // would still act on a case that is not listed.
        QVERIFY(!page.CurrentCase);
        QVERIFY(page.casePanels->pOrgPers->isHidden());
        QVERIFY(page.pOrgEvnts->isHidden());
        search(QString());
        QCOMPARE(listed(), QList<int>{own});
        QCOMPARE(page.CurrentCase->id, own);
        QVERIFY(page.casePanels->pOrgPers->isVisible());
    }

    void reviewerNarrowsByOrganisation() {
        const int a = f_->caseFor(23);
        f_->event(a, 2, 1, 2);
        const int b = f_->caseFor(24);
        f_->event(b, 2, 1, 2);
        f_->openPage(7, 8);
        QCOMPARE(listed().size(), 2);
        WorkListBar* w = f_->page().workOrg;
        QVERIFY(!w->cbWorkOrg->isHidden());
        // The counts on the buttons may arrive after the list, so they are polled with
        // QTRY_COMPARE, while the list itself is compared at once.
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::AwaitingReview)]->text(),
                     u"Ожидает проверки (2)"_qs);
        const int item = w->cbWorkOrg->findData(24);
        // findData() gives -1 for a missing organisation, and entry 0 is not an expected place for
        // it either.
        QVERIFY(item > 0);
        w->cbWorkOrg->setCurrentIndex(item);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so
        // the test emits it by hand.
        emit w->cbWorkOrg->activated(item);
        QCOMPARE(listed(), QList<int>{b});
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::AwaitingReview)]->text(),
                     u"Ожидает проверки (1)"_qs);
    }

    void otherIprasOfTheCase() {
        const int older = named(25, u"Орлов"_qs, u"300-000-000 03"_qs);
        f_->db().exec(u"update prg set prgdt='2019-01-01' where id=%1"_qs.arg(older));
        // The same eleven digits as the older case's SNILS but without dashes and space: the two
        // IPRAs must still count as one person's.
        const int newer = named(25, u"Орлов"_qs, u"30000000003"_qs);
        f_->openPage(25, 0);
        f_->clickCase(older);
        QListWidget* others = f_->page().otherOrg->lbOtherIpras;
        // An entry carries its case id in Qt::UserRole; the entry is found by that id, so the test
        // does not depend on the order or wording of the list.
        QListWidgetItem* item = nullptr;
        for (int i = 0; i < others->count(); ++i)
            if (others->item(i)->data(Qt::UserRole).toInt() == newer)
                item = others->item(i);
        QVERIFY(item);
        // Item views take mouse events on their viewport, and visualItemRect() is in viewport
        // coordinates.
        QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                          others->visualItemRect(item).center());
        QCOMPARE(dm->adoqOrgIpra[u"id"_qs].asInteger(), newer);
    }

    // On the execution page too the older IPRA of a person offers to close itself for the
    // newer one, and a closed IPRA offers to open again; the organisation is offered neither.
    void theOlderIpraOffersToCloseItself() {
        const int older = named(26, u"Орлова"_qs, u"400-000-000 04"_qs);
        f_->db().exec(u"update prg set prgdt='2019-01-01' where id=%1"_qs.arg(older));
        const int newer = named(26, u"Орлова"_qs, u"400-000-000 04"_qs);
        f_->openPage(26, 10);
        DialogScript script;
        CloseIpraButton* b = f_->page().bCloseIpra;
        // The newer case comes first: it gets the general caption, which shows that the wording
        // for an old IPRA depends on the case clicked.
        f_->clickCase(newer);
        QVERIFY(b->isVisible());
        QCOMPARE(b->text(), u"Закрыть ИПРА…"_qs);
        f_->clickCase(older);
        QCOMPARE(b->text(), u"Закрыть старую ИПРА…"_qs);
        // act() has to return while the dialog is still open, since the test presses the dialog's
        // own button afterwards.
        auto* dialog = qobject_cast<CloseIpraDialog*>(b->act());
        QVERIFY(dialog);
        QCOMPARE(dialog->chosenReason(), kReplacedByNewerReason);
        QTest::mouseClick(dialog->bCloseIpra, Qt::LeftButton);
        QCOMPARE(f_->count(u"k_ipra_close"_qs, u"prgid=%1 and reason_id=3"_qs.arg(older)), 1);
        // The case is not clicked again: closing must by itself refresh both the caption and the
        // state in the query.
        QCOMPARE(b->text(), u"Открыть ИПРА…"_qs);
        QCOMPARE(dm->adoqOrgIpra[u"state"_qs].asInteger(), kClosedState);
        QCOMPARE(script.shown().size(), 0);
        // With KORVEL_SCREENSHOTS set to a folder, the closed case with its button as a picture.
        if (const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(f_->page().window()->grab().save(shots + u"/closed-ipra-case.png"_qs));
        }

        // The same closed case, now opened at level 0, the organisation's.
        f_->openPage(26, 0);
        f_->clickCase(older);
        QVERIFY(!f_->page().bCloseIpra->isVisible());
    }
};

QTEST_MAIN(TestOrgIpraLists)
#include "test_orgipra_lists.moc"
