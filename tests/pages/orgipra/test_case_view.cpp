// The execution view on the real database: the case list with its colours, a click on a case
// with its panels and its event-type tabs, and the list ignoring clicks while an event is
// edited.
#include "data/dm.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/org.h"
#include "records/prg.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "support/layout_checks.h"

using namespace korvel;
using korvel::test::OrgIpraFixture;

namespace {

// Dates are counted from today, so the deadline tests give the same result whenever they run; a
// negative number gives a past date.
QString isoIn(int days) {
    return QDate::currentDate().addDays(days).toString(Qt::ISODate);
}

// Hidden tabs keep their index and are only skipped here, so a single visible tab may still be
// number 3.
QStringList visibleTabs(const OrgIpraPage& page) {
    QStringList out;
    for (int i = 0; i < page.pcEvnts->count(); ++i)
        if (page.pcEvnts->isTabVisible(i))
            out << page.pcEvnts->tabText(i);
    return out;
}

}  // namespace

// One fixture serves the whole class, so rows written by a test stay in the database for those
// after it. Tests that count rows or expect exact row numbers therefore use an organisation no
// other test here uses, and the reviewer's tests, which see everyone's cases, look up their own.
class TestCaseView : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    // Writes to the table only, so it has to be called before the page reads its list.
    void setEndDate(int prgId, int daysFromToday) {
        f_->db().exec(u"update k_ipra_mo set enddt='%1' where prgid=%2"_qs.arg(isoIn(daysFromToday))
                          .arg(prgId));
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    // The issue dates are out of step with the order of creation, so sorting by id would fail:
    // March comes first, then February, then January.
    void level0SeesItsOwnCasesInEveryStateNewestFirst() {
        const int recording = f_->caseFor(21, {}, u"2019-01-01"_qs);
        f_->event(recording, 2, 1, 0);
        const int sent = f_->caseFor(21, {}, u"2019-03-01"_qs);
        f_->event(sent, 2, 1, 2);
        const int accepted = f_->caseFor(21, {}, u"2019-02-01"_qs);
        f_->event(accepted, 2, 1, 3);
        // A case of another organisation; if it leaked into the list, the count would be 4.
        f_->caseFor(22);
        f_->openPage(21, 0);
        const Query& q = dm->adoqOrgIpra;
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(f_->caseRow(sent), 0);
        QCOMPARE(f_->caseRow(accepted), 1);
        QCOMPARE(f_->caseRow(recording), 2);
    }

    // The event's state decides what level 8 sees: 1, 2 and 3 are listed, while state 0 and a case
    // with no events are not.
    void level8SeesSentReturnedAndAcceptedCasesOfEveryone() {
        const int returned = f_->caseFor(23, {}, u"2018-01-02"_qs);
        f_->event(returned, 2, 1, 1);
        const int sent = f_->caseFor(24, {}, u"2018-01-03"_qs);
        f_->event(sent, 2, 1, 2);
        const int accepted = f_->caseFor(25, {}, u"2018-01-01"_qs);
        f_->event(accepted, 2, 1, 3);
        const int recording = f_->caseFor(23);
        f_->event(recording, 2, 1, 0);
        const int empty = f_->caseFor(24);
        f_->openPage(7, 8);
        // Sent cases left by other tests are listed as well, so presence and relative order are
        // checked instead of a count or fixed rows.
        for (int id : {returned, sent, accepted})
            QVERIFY(f_->caseRow(id) >= 0);
        QCOMPARE(f_->caseRow(recording), -1);
        QCOMPARE(f_->caseRow(empty), -1);
        // Newest first again: 3, 2 and 1 January 2018, though the cases were created in another
        // order.
        QVERIFY(f_->caseRow(sent) < f_->caseRow(returned));
        QVERIFY(f_->caseRow(returned) < f_->caseRow(accepted));
    }

    // The states in the remarks are those of the case, one higher than the state passed to
    // event(): an event in state 1 makes a case in state 2, and a case without events is in state
    // 1.
    void caseListColoursAndTheDeadline() {
        // The period is not in days: at 2, an end 45 days ahead is already marked.
        alertPeriod = 2;
        const int ahead = f_->caseFor(26, {}, u"2021-01-04"_qs);  // state 1
        setEndDate(ahead, 45);
        // It ends on the same day as the case before it, so the different colour below comes from
        // its state and not from the deadline.
        const int returned = f_->caseFor(26, {}, u"2021-01-03"_qs);  // state 2
        f_->event(returned, 2, 1, 1);
        setEndDate(returned, 45);
        const int ended = f_->caseFor(26, {}, u"2021-01-02"_qs);  // state 1
        setEndDate(ended, -100);
        const int accepted = f_->caseFor(26, {}, u"2021-01-01"_qs);  // state 4, far ahead
        f_->event(accepted, 2, 1, 3);
        setEndDate(accepted, 400);
        OrgIpraPage& page = f_->openPage(26, 0);
        dm->adoqOrgIpra.moveTo(f_->caseRow(accepted));  // the selected row is another one
        const int name = page.dbgOrgIpra->columnOf(u"lname"_qs);
        QCOMPARE(f_->caseListPixel(f_->caseRow(ahead), name), QColor(255, 174, 201));
        QCOMPARE(f_->caseListPixel(f_->caseRow(returned), name), QColor(255, 128, 64));
        // Past its end: overdue, in its own colour.
        QCOMPARE(f_->caseListPixel(f_->caseRow(ended), name), QColor(235, 87, 87));
        // The current row is painted in the highlight colour whatever its state, so the list has
        // to stand on another row before a state colour can be read.
        QCOMPARE(f_->caseListPixel(f_->caseRow(accepted), name),
                 page.dbgOrgIpra->palette().color(QPalette::Highlight));
        // Moving the current row away uncovers the accepted case's own colour.
        dm->adoqOrgIpra.moveTo(f_->caseRow(ahead));
        QCOMPARE(f_->caseListPixel(f_->caseRow(accepted), name), QColor(184, 238, 245));
        // alertPeriod is global and would otherwise colour the lists of the tests that follow.
        alertPeriod = 0;
    }

    void aClickShowsTheOwnerTheRepresentativeAndTheIpra() {
        // Type 99 is given first on purpose: the tabs keep their own order, so type 2 is still the
        // one opened. The dates of type 99 stand for a period without end, shown as "Бессрочно".
        const int id =
            f_->caseFor(27, {u"99:1899-12-30:0001-01-01"_qs, u"2:2020-03-01:2020-12-31"_qs});
        // The id is read while the case has just its owner, before the representative is added.
        const int owner =
            f_->db().scalar(u"select id from k_person where prgid=%1"_qs.arg(id)).toInt();
        // The second argument picks the heading: 1 prints as the place of residence, 2 as the
        // place of stay. The second address has no phone, and its label is still expected with
        // nothing after it.
        f_->rows().address(owner, 1, u"г. Кострома, ул. Мира, 1"_qs, u"111"_qs);
        f_->rows().address(owner, 2, u"г. Буй, ул. Ленина, 2"_qs, QString());
        f_->rows().document(owner, u"Паспорт"_qs, u"34 05"_qs, u"123456"_qs, u"УФМС"_qs,
                            u"2005-03-09"_qs);
        const int repr = f_->rows().person(id, 1, u"Сидорова"_qs);
        f_->rows().document(repr, u"P"_qs, u"12"_qs, u"34"_qs, u"X"_qs, u"2003-02-01"_qs);
        OrgIpraPage& page = f_->openPage(27, 0);
        const CasePanels& p = *page.casePanels;
        // The page opens on the row the list stands on, the panels showing it.
        QCOMPARE(page.CurrentCase->id, id);
        QVERIFY(!p.pOrgPers->isHidden() && !page.pOrgEvnts->isHidden());
        f_->clickCase(id);
        QCOMPARE(page.CurrentCase->id, id);
        QVERIFY(!p.pOrgPers->isHidden());
        QCOMPARE(p.lOrgPersFio->text(), u"Иванов Иван Иванович"_qs);
        QCOMPARE(p.lOrgPersFio->width(), p.mOrgPersDoc->width());
        QCOMPARE(p.lOrgPersBDate->text(), u"17.05.1960"_qs);
        QCOMPARE(p.lOrgPersSnils->text(), u"123-456-789 01"_qs);
        // The owner's document takes four lines, while the representative's is put on a single
        // one. Stored ISO dates come out as DD.MM.YYYY, so 2005-03-09 reads 09.03.2005.
        QCOMPARE(p.mOrgPersDoc->toPlainText(),
                 u"Паспорт\nСерия: 34 05 Номер: 123456\nВыдан УФМС\nДата выдачи 09.03.2005"_qs);
        QCOMPARE(p.mOrgPersAddr->toPlainText(),
                 u"Адрес места жительства\nг. Кострома, ул. Мира, 1\nТелефон: 111\n---\n"
                 "Адрес места пребывания (при отсутствии места жительства)\nг. Буй, ул. Ленина, "
                 "2\nТелефон: \n---"_qs);
        QVERIFY(!p.pOrgRepr->isHidden());
        QCOMPARE(p.lOrgReprFio->text(), u"Сидорова Пётр Петрович"_qs);
        QCOMPARE(p.mOrgReprDoc->toPlainText(), u"P; cерия: 12; номер: 34; выдан X, 01.02.2003"_qs);
        // The tooltip has to repeat the whole line, so the text can be read even where the field
        // cuts it off.
        QCOMPARE(p.mOrgReprDoc->toolTip(), p.mOrgReprDoc->toPlainText());
        QVERIFY(!p.pOrgIpraInfo->isHidden());
        QCOMPARE(p.lDescIpraNum->text(), page.CurrentCase->number.text());
        // The default issue date of caseFor, since this case was made without one.
        QCOMPARE(p.lDescDtIpra->text(), u"15.02.2020"_qs);
        QCOMPARE(p.lDescNumProt->text(), page.CurrentCase->protocolNum.text());
        QCOMPARE(p.lDescDtProt->text(), u"01.02.2020"_qs);
        QCOMPARE(p.lOrgSendMoDesc->text(), u"Направившая организация"_qs);
        QCOMPARE(p.lOrgSendMO->text(), u"ОГБУЗ «Городская больница № 1»"_qs);
        // Types 2 and 99 only; the first of them open; the endless period.
        QVERIFY(!page.pOrgEvnts->isHidden());
        QCOMPARE(visibleTabs(page),
                 (QStringList{u"Медицинская реабилитация"_qs, u"Санаторно-курортное лечение"_qs}));
        QCOMPARE(page.pcEvnts->currentIndex(), 0);
        QCOMPARE(page.tabOfType(2)->lTerm->text(), u"01.03.2020-31.12.2020"_qs);
        QCOMPARE(page.tabOfType(99)->lTerm->text(), u"Бессрочно"_qs);
        // Four subtypes are on offer but none is chosen in advance; the user has to pick.
        QCOMPARE(page.tabOfType(2)->cbSubType->currentIndex(), -1);
        QCOMPARE(page.tabOfType(2)->cbSubType->count(), 4);

        // The next case has no representative and only type 99: the panel goes, the tab of
        // type 99 is the open one.
        const int plain = f_->caseFor(27, {u"99:2020-03-01:2021-03-01"_qs});
        // The new case was written after the list was read, so the list is read again before
        // clickCase looks for its row.
        page.tabShown();
        f_->clickCase(plain);
        QCOMPARE(page.CurrentCase->id, plain);
        QVERIFY(p.pOrgRepr->isHidden());
        // Neither the representative nor the owner of this case has a document, so the memos must
        // be emptied; text left from the previous case would belong to another person.
        QCOMPARE(p.mOrgReprDoc->toPlainText(), QString());
        QCOMPARE(p.mOrgPersDoc->toPlainText(), QString());
        QCOMPARE(visibleTabs(page), QStringList{u"Санаторно-курортное лечение"_qs});
        // Index 3 although a single tab is visible, because hidden tabs still count.
        QCOMPARE(page.pcEvnts->currentIndex(), 3);
        QVERIFY(page.tabOfType(99)->isVisible());
        QVERIFY(!page.tabOfType(2)->isVisible());

        // Without groups: the panel with no tabs and nothing under them.
        const int bare = f_->caseFor(27);
        page.tabShown();
        f_->clickCase(bare);
        QVERIFY(!page.pOrgEvnts->isHidden());
        QCOMPARE(visibleTabs(page), QStringList{});
        // The tab contents are checked apart from the tab bar, since a page could stay on screen
        // after its tab was hidden.
        for (EventTypeTab* tab : page.eventTabs)
            QVERIFY(!tab->isVisible());
    }

    // A click fills every tab's grid, and a closed tab's rows grow to their text when the
    // tab is opened.
    void aClosedTabFitsItsRowsWhenOpened() {
        const int id =
            f_->caseFor(34, {u"2:2020-03-01:2020-12-31"_qs, u"4:2020-03-01:2020-12-31"_qs});
        const int tall = f_->event(id, 4, 0, 0);
        // Twelve copies of the name in a row make a text that has to wrap well past two lines.
        f_->db().exec(u"update k_evdt set name='%1' where id=%2"_qs
                          .arg(QStringList(12, u"Длинное название мероприятия"_qs).join(u' '))
                          .arg(tall));
        OrgIpraPage& page = f_->openPage(34, 0);
        f_->clickCase(id);
        // Type 2 is the open tab, so the grid of type 4 is filled while it is hidden.
        QCOMPARE(page.pcEvnts->currentIndex(), 0);
        EventGrid& g = f_->grid(4);
        const int row = f_->eventRow(4, tall);
        // The row is found before its tab is opened, which shows that the click on the case filled
        // the closed grid too.
        QVERIFY(row >= 0);
        f_->openTab(4);
        QVERIFY(g.isVisible());
        // Row heights can be fitted to the text once the grid has its real width, so the height is
        // measured after the tab is opened.
        QVERIFY2(g.rowHeight(row) > 2 * EventGrid::kDefaultRowHeight,
                 qPrintable(QString::number(g.rowHeight(row))));
    }

    // One group for each tab, with ends 61 and 130 days ahead, 61 days past and 10 days ahead.
    // With the period at 3, the first is marked as ending soon and the second is still too far
    // off.
    void tabColoursFollowTheGroupsDeadline() {
        alertPeriod = 3;
        const int id = f_->caseFor(
            28, {u"2:2020-01-01:%1"_qs.arg(isoIn(61)), u"3:2020-01-01:%1"_qs.arg(isoIn(130)),
                 u"4:2020-01-01:%1"_qs.arg(isoIn(-61)), u"99:2020-01-01:%1"_qs.arg(isoIn(10))});
        // Type 99's events were returned (state 2): not ending soon, like a list row.
        f_->event(id, 99, 9, 1);
        f_->event(id, 99, 9, 1);
        OrgIpraPage& page = f_->openPage(28, 0);
        f_->clickCase(id);
        const QColor pink(255, 174, 201);
        // pageColour answers with the button colour of the palette when a tab is not marked.
        const QColor face = QApplication::palette().color(QPalette::Button);
        QCOMPARE(page.pcEvnts->pageColour(0), pink);
        QCOMPARE(page.pcEvnts->pageColour(1), face);
        // A group whose period has passed is overdue, as a list row would be.
        QCOMPARE(page.pcEvnts->pageColour(2), QColor(235, 87, 87));
        QCOMPARE(page.pcEvnts->pageColour(3), face);
        QCOMPARE(page.pcEvnts->colouredTabBar()->tabColour(0), pink);
        // In the tab bar itself an unmarked tab has no colour at all, so the colour is invalid
        // there and not the button colour.
        QVERIFY(!page.pcEvnts->colouredTabBar()->tabColour(3).isValid());
        // Closed, the IPRA has no deadline left: none of its groups is marked.
        f_->db().exec(
            u"insert into k_ipra_close (prgid, reason_id, dt) values (%1, 1, "
            "current_date)"_qs.arg(id));
        // The closing row went straight into the table, so the page must read again and the case
        // be clicked anew before the colours can change.
        f_->page().refresh();
        f_->clickCase(id);
        // Even the overdue tab and the one ending soon go back to the plain colour.
        for (int tab = 0; tab < 4; ++tab)
            QCOMPARE(page.pcEvnts->pageColour(tab), face);
        alertPeriod = 0;
    }

    // The same two labels serve both levels: an organisation sees who sent the case, a reviewer
    // sees who is responsible for it, here the name caseFor wrote. The event is in state 2 because
    // level 8 would not list the case otherwise.
    void reviewerSeesTheResponsibleOrganisation() {
        const int id = f_->caseFor(29, {u"2:2020-03-01:2020-12-31"_qs});
        f_->event(id, 2, 1, 2);
        OrgIpraPage& page = f_->openPage(7, 8);
        f_->clickCase(id);
        QCOMPARE(page.casePanels->lOrgSendMoDesc->text(), u"Ответственная организация:"_qs);
        QCOMPARE(page.casePanels->lOrgSendMO->text(), u"Ответственная 29"_qs);
    }

    void clicksAreIgnoredWhileTheEditorIsOpen() {
        const int first = f_->caseFor(30, {u"99:2020-03-01:2020-12-31"_qs}, u"2020-05-05"_qs);
        const int stored = f_->event(first, 99, 9, 0);
        const int second = f_->caseFor(30, {u"2:2020-03-01:2020-12-31"_qs}, u"2020-04-04"_qs);
        OrgIpraPage& page = f_->openPage(30, 0);
        f_->clickCase(first);
        // Clicking a stored event's row is what opens the editor, and the open editor disables the
        // case list.
        f_->clickCell(99, f_->eventRow(99, stored));
        QVERIFY(f_->editor().isOpen());
        QVERIFY(!page.dbgOrgIpra->isEnabled());
        f_->clickCase(second);
        // A disabled list drops the mouse click by itself, so the signal is also sent directly to
        // make sure the page's own handler ignores it.
        emit page.dbgOrgIpra->cellClick(f_->caseRow(second), u"prgnum"_qs);
        QCOMPARE(page.CurrentCase->id, first);
        QCOMPARE(visibleTabs(page), QStringList{u"Санаторно-курортное лечение"_qs});
        // Set up before the cancel, so that a question asked on closing would be recorded; with
        // nothing changed, none is expected.
        DialogScript script;
        QTest::mouseClick(f_->editor().bEvCanc, Qt::LeftButton);
        QVERIFY(!f_->editor().isOpen());
        QVERIFY(page.dbgOrgIpra->isEnabled());
        // The current record of the query must not have moved either, or the list and the panels
        // would show different cases.
        QCOMPARE(dm->adoqOrgIpra.field(u"id"_qs).asInteger(), first);
        f_->clickCase(second);
        QCOMPARE(page.CurrentCase->id, second);
        QVERIFY(script.shown().isEmpty());
    }

    // Beside the case list, in the last third: the IPRA data, the owner, the
    // representative, one under the other and as wide, the names as wide as the memos.
    void thePanelsStandBesideTheList() {
        const int id = f_->caseFor(22, {u"2:2020-03-01:2020-12-31"_qs});
        OrgIpraPage& page = f_->openPage(22, 0);
        f_->clickCase(id);
        // The work-list counts follow the list shown, and the buttons take their width then.
        QTRY_VERIFY(!page.listOrg()->countsPending());
        const CasePanels& p = *page.casePanels;
        const QRect list = test::rectIn(page.dbgOrgIpra, &page);
        const QRect info = test::rectIn(p.pOrgIpraInfo, &page);
        const QRect owner = test::rectIn(p.pOrgPers, &page);
        QVERIFY(info.left() > list.right());
        QCOMPARE(owner.left(), info.left());
        QCOMPARE(owner.width(), info.width());
        QVERIFY(owner.top() > info.bottom());
        QVERIFY(owner.right() <= page.width());
        for (const QPlainTextEdit* m : {p.mOrgPersDoc, p.mOrgPersAddr})
            QCOMPARE(m->width(), p.lOrgPersFio->width());
        // The problems found are joined into the failure message, so one run names them all.
        const QStringList problems = test::layoutProblems(&page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The case shown follows the current row moved by the keys, a moment after they stop;
    // while the editor is open it stays, and F5 keeps the row of the case shown.
    void theCaseFollowsTheCurrentRow() {
        // Newest first puts this case in row 0 and the January one in row 1, so Down and Home move
        // between the two.
        const int newer = f_->caseFor(33, {u"2:2020-03-01:2020-12-31"_qs}, u"2020-05-01"_qs);
        const int older = f_->caseFor(33, {u"3:2020-03-01:2020-12-31"_qs}, u"2020-01-01"_qs);
        OrgIpraPage& page = f_->openPage(33, 0);
        f_->clickCase(newer);
        QCOMPARE(page.CurrentCase->id, newer);
        QTest::keyClick(page.dbgOrgIpra, Qt::Key_Down);
        QCOMPARE(page.CurrentCase->id, newer);  // not while keys may still come
        // The page waits for the keys to stop, so the check is repeated while events are processed
        // until the case changes.
        QTRY_COMPARE(page.CurrentCase->id, older);
        QCOMPARE(page.casePanels->lDescDtIpra->text().isEmpty(), false);
        QTest::keyClick(page.dbgOrgIpra, Qt::Key_Home);
        QTRY_COMPARE(page.CurrentCase->id, newer);
        // Issued in 2021, it takes row 0 after the reload and pushes the case shown to row 1.
        // Keeping the row number instead of the case would land on the wrong one.
        const int third = f_->caseFor(33, {}, u"2021-01-01"_qs);  // sorts first
        QTest::keyClick(page.dbgOrgIpra, Qt::Key_F5);
        QCOMPARE(page.dbgOrgIpra->model()->rowCount(), 3);
        QCOMPARE(page.dbgOrgIpra->currentIndex().row(), 1);
        QCOMPARE(page.CurrentCase->id, newer);
        Q_UNUSED(third);
    }

    // The owner is deleted after the list was read, so the row is still there to click and the
    // failure comes while the case is being loaded.
    void aCaseThatCannotLoadLeavesThePanelsAsTheyWere() {
        const int good = f_->caseFor(31, {u"2:2020-03-01:2020-12-31"_qs});
        const int broken = f_->caseFor(31);
        OrgIpraPage& page = f_->openPage(31, 0);
        f_->db().exec(u"delete from k_person where prgid=%1"_qs.arg(broken));
        f_->clickCase(good);
        // Created after the first click, so the single refusal it holds can only come from the
        // case that fails.
        DialogScript script;
        f_->clickCase(broken);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
        // The failed load must change nothing: the current case, the panels and the tabs all still
        // belong to the case before it.
        QCOMPARE(page.CurrentCase->id, good);
        QCOMPARE(page.casePanels->lOrgPersFio->text(), u"Иванов Иван Иванович"_qs);
        QCOMPARE(visibleTabs(page), QStringList{u"Медицинская реабилитация"_qs});
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The class with Q_OBJECT is defined in
// a .cpp file, so its moc output is included below it.
QTEST_MAIN(TestCaseView)
#include "test_case_view.moc"
