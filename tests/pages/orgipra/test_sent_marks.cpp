// The reviewer's list and the bureau: the «Бюро» cell says where each IPRA's report stands,
// a late one in a colour of its own while the row keeps its state's; «Отметить как
// отправленные» marks the selected IPRAs of «К отправке в бюро» and refuses, writing nothing,
// a report that changed after the list was read.
#include "data/dm.h"
#include "lists/bureau_marks.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/state_legend.h"
#include "pages/lists/work_list_bar.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/state_colours.h"
#include "platform/dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::OrgIpraFixture;

class TestSentMarks : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    // A case of the organisation whose report is ready: one group with an accepted event and
    // result, the outcome accepted; its end `endIn` days from today.
    int readyCase(int org, int endIn) {
        const int id = f_->caseFor(org, {u"2:2020-03-01:2020-12-31"_qs});
        f_->event(id, 2, 1, 3);
        f_->db().exec(
            u"insert into k_group_result (prgid, typeid, done, dt, state) values (%1, 2, true, "
            "'2020-06-01', 3); insert into k_outcome (prgid, recover, compens, state) values "
            "(%1, 'полное', 'частичное', 3); update k_ipra_mo set enddt = current_date + %2 "
            "where prgid = %1"_qs.arg(id)
                .arg(endIn));
        return id;
    }
    QString markOf(int prgId) {
        return dm->adoqOrgIpra
            .valueAt(f_->caseRow(prgId), dm->adoqOrgIpra.columnIndex(u"bureau_text"_qs))
            .toString();
    }
    QPushButton* readyList() {
        return f_->page().workOrg->bWorkList[size_t(WorkList::ReadyForBureau)];
    }
    int sent(int prgId) {
        return f_->count(
            u"k_bureau_sent"_qs,
            u"prgid=%1 and sent_version = version and sent_at is not null"_qs.arg(prgId));
    }

  private slots:
    void init() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanup() { f_.reset(); }

    void aLateReportHasItsOwnCellColour() {
        const int late = readyCase(31, 10);    // due 20 days ago, never sent
        const int ready = readyCase(31, 300);  // ready, not due yet
        OrgIpraPage& page = f_->openPage(7, 8);
        QCOMPARE(markOf(late), BureauMarkName(BureauMark::Late));
        QCOMPARE(markOf(ready), BureauMarkName(BureauMark::ToSend));
        DbGrid* list = page.dbgOrgIpra;
        list->selectionModel()->clear();
        const int bureau = list->columnOf(u"bureau_text"_qs);
        QVERIFY(bureau >= 0 && !list->isColumnHidden(bureau));
        // The rest of the row keeps the colour of its state (all accepted).
        const QColor accepted = IpraStateColour(4).value();
        QCOMPARE(f_->caseListPixel(f_->caseRow(late), 0), accepted);
        QCOMPARE(f_->caseListPixel(f_->caseRow(ready), 0), accepted);
        list->scrollTo(list->model()->index(0, bureau));
        QCOMPARE(f_->caseListPixel(f_->caseRow(late), bureau), ReportLateColour());
        QCOMPARE(f_->caseListPixel(f_->caseRow(ready), bureau), accepted);
        const auto* chip = page.legendOrg->findChild<QLabel*>(u"lLegendReportLate"_qs);
        QVERIFY(chip && chip->isVisible());
        QCOMPARE(chip->text(), u"Просрочена отправка"_qs);
        QCOMPARE(chip->palette().color(QPalette::Window), ReportLateColour());
        QVERIFY(!chip->toolTip().isEmpty());
        if (qEnvironmentVariableIsSet("KORVEL_SCREENSHOTS")) {
            QTest::qWait(100);  // the counts and the layout as they settle
            page.window()->grab().save(qEnvironmentVariable("KORVEL_SCREENSHOTS") +
                                       u"/bureau-marks.png"_qs);
        }
    }

    // Two selected rows are marked at once, a third stays; the marked leave the list, and on
    // the whole list they read «отправлено».
    void theSelectedRowsAreMarked() {
        const int a = readyCase(32, 300), b = readyCase(32, 300), c = readyCase(32, 300);
        OrgIpraPage& page = f_->openPage(7, 8);
        QVERIFY(page.bMarkSent->isVisible());
        QVERIFY(!page.bMarkSent->isEnabled());
        QTest::mouseClick(readyList(), Qt::LeftButton);
        QVERIFY(page.bMarkSent->isEnabled());
        QCOMPARE(dm->adoqOrgIpra.recordCount(), 3);
        f_->clickCase(a);
        DbGrid* list = page.dbgOrgIpra;
        const QModelIndex at = list->model()->index(f_->caseRow(b), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(at).center());
        QCOMPARE(list->selectedRows().size(), 2);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(page.bMarkSent, Qt::LeftButton);
        QCOMPARE(script.texts(),
                 QStringList{u"Отметить сведения выделенных ИПРА (2) как отправленные в бюро?"_qs});
        QCOMPARE(sent(a) + sent(b) + sent(c), 2);
        QCOMPARE(sent(c), 0);
        QCOMPARE(f_->caseRow(a), -1);
        QVERIFY(f_->caseRow(c) >= 0);
        QCOMPARE(f_->count(u"k_audit"_qs, u"tbl='k_bureau_sent'"_qs), 2);
        QTRY_COMPARE(readyList()->text(), u"К отправке в бюро (1)"_qs);
        QTest::mouseClick(readyList(), Qt::LeftButton);  // the whole list again
        QCOMPARE(markOf(a), BureauMarkName(BureauMark::Sent));
        QCOMPARE(markOf(c), BureauMarkName(BureauMark::ToSend));
    }

    // The list was read, then the report changed (another accepted event): the mark is
    // refused in words and nothing is written, not even for the unchanged one beside it.
    void aReportChangedSinceTheListWasReadIsRefused() {
        const int changed = readyCase(33, 300), same = readyCase(33, 300);
        OrgIpraPage& page = f_->openPage(7, 8);
        QTest::mouseClick(readyList(), Qt::LeftButton);
        f_->event(changed, 2, 1, 3);
        page.dbgOrgIpra->selectAll();
        QCOMPARE(page.dbgOrgIpra->selectedRows().size(), 2);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(page.bMarkSent, Qt::LeftButton);
        const QStringList refusals = script.texts(DialogScript::Kind::Refusal);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(u"изменилась после того, как список был прочитан"_qs),
                 qPrintable(refusals.first()));
        QCOMPARE(sent(changed) + sent(same), 0);
        QCOMPARE(f_->count(u"k_audit"_qs, u"tbl='k_bureau_sent'"_qs), 0);
    }

    // The organisation sees where its reports stand, and has no mark to make.
    void theOrganisationMarksNothing() {
        const int own = readyCase(34, 10);
        OrgIpraPage& page = f_->openPage(34, 0);
        QCOMPARE(markOf(own), BureauMarkName(BureauMark::Late));
        QVERIFY(page.bMarkSent->isHidden());
    }

    // Every group not carried out (the person did not apply): no event at all, and still on
    // the reviewer's list, to be reviewed and sent.
    void anIpraWithoutEventsReachesTheReviewer() {
        const int id = f_->caseFor(35, {u"2:2020-03-01:2020-12-31"_qs});
        f_->db().exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, state) values "
            "(%1, 2, false, 1, '2020-06-01', 2); insert into k_outcome (prgid, recover, "
            "compens, state) values (%1, 'отсутствуют', 'отсутствуют', 2); update k_ipra_mo set "
            "enddt = current_date + 300 where prgid = %1"_qs.arg(id));
        f_->openPage(7, 8);
        QVERIFY(f_->caseRow(id) >= 0);
        f_->db().exec(
            u"update k_group_result set state = 3 where prgid = %1; update k_outcome "
            "set state = 3 where prgid = %1"_qs.arg(id));
        QTest::mouseClick(readyList(), Qt::LeftButton);
        QCOMPARE(f_->caseRow(id), 0);
        QCOMPARE(markOf(id), BureauMarkName(BureauMark::ToSend));
    }
};

QTEST_MAIN(TestSentMarks)
#include "test_sent_marks.moc"
