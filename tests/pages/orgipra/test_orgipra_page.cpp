/*
 * Exercises OrgIpraPage and its four event tabs against a test database, mostly on a
 * RecordingShell and once through a real TfMain. One database, one data module and one row builder
 * are created in initTestCase and shared, so cases inserted by one test are still there for the
 * next. Tests that compare an exact case list therefore use an organisation id of their own, and
 * tests that add dictionary rows delete them before they end. What the page lists depends on the
 * global curOrg, so signIn has to run before tabShown.
 */
#include "app/main_window.h"
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/grid/db_grid.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/recording_shell.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include "support/layout_checks.h"

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::RecordingShell;
using korvel::test::TestDatabase;

namespace {

// Replaces the signed-in organisation and hands its ownership to the global. Level 0 gives the
// page of an ordinary organisation, which lists only its own cases; level 8 gives the reviewer's
// list, which crosses organisations.
void signIn(int id, int lvl) {
    auto org = std::make_unique<TOrg>();
    org->id = id;
    org->name = u"Организация %1"_qs.arg(id);
    org->lvl = quint8(lvl);
    curOrg = std::move(org);
}

// Collects the item texts in display order, so one comparison covers wording, trimming, order and
// count together.
QStringList itemsOf(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// A column without a header item yields an empty string instead of a null dereference, so the
// untitled first and last columns can be compared like the rest.
QStringList titlesOf(const EventGrid& g) {
    QStringList out;
    for (int c = 0; c < g.columnCount(); ++c)
        out << (g.horizontalHeaderItem(c) ? g.horizontalHeaderItem(c)->text() : QString());
    return out;
}

}  // namespace

class TestOrgIpraPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<CaseRows> rows_;

    // A case distributed to an organisation, developed on the given day.
    int caseFor(int org, const QString& prgdt) {
        // The id serves as both prg.id and k_ipra_mo.prgid. The updates below rely on plainCase
        // having made a row in both tables: an update that matches nothing would leave the case
        // undated or undistributed.
        const int id = rows_->plainCase();
        db_->exec(u"update prg set prgdt='%1' where id=%2"_qs.arg(prgdt).arg(id));
        db_->exec(
            u"update k_ipra_mo set resp_mo_id=%1, resp_mo='МО' where prgid=%2"_qs.arg(org).arg(id));
        return id;
    }
    // Reads the ids from the data module's query in row order, not from the grid, so comparing
    // with a list checks the sorting as well as the selection. The query must already have been
    // opened by tabShown.
    QList<int> listedCases() {
        QList<int> out;
        Query& q = dm_->adoqOrgIpra;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(u"id"_qs)).toInt();
        return out;
    }

  private slots:
    void initTestCase() {
        // The database comes first: the data module is built from its settings and the row builder
        // works on it.
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
    }
    void cleanupTestCase() {
        // The module goes before the database whose settings it was built from.
        dm_.reset();
        db_.reset();
    }

    void controlsAndCaptions() {
        RecordingShell shell;
        OrgIpraPage page(shell);
        QCOMPARE(page.objectName(), u"tsOrgIpra"_qs);
        QCOMPARE(page.dbgOrgIpra->objectName(), u"dbgOrgIpra"_qs);
        QCOMPARE(page.pOrgEvnts->title(), u"Типы мероприятий"_qs);
        QVERIFY(page.pOrgEvnts->isHidden());  // until a case is clicked
        QCOMPARE(page.pcEvnts->objectName(), u"pcEvnts"_qs);
        QCOMPARE(page.pcEvnts->count(), 4);
        const QStringList names = {u"tsMedReab"_qs, u"tsRecHir"_qs, u"tsProtez"_qs, u"tsSanCur"_qs};
        const QStringList captions = {
            u"Медицинская реабилитация"_qs, u"Реконструктивная хирургия"_qs,
            u"Протезирование, ортезирование"_qs, u"Санаторно-курортное лечение"_qs};
        // Tab position and event type are different numbers: positions 0 to 3 hold types 2, 3, 4
        // and 99. The per-tab arrays of the page are indexed by position, while tabOfType takes
        // the type.
        const QList<int> types = {2, 3, 4, 99};
        for (int p = 0; p < 4; ++p) {
            // Control names count from 1, so the tab at position 0, type 2, owns lTerm1,
            // cbSubType1 and sgEvents1.
            const QString n = QString::number(p + 1);
            EventTypeTab* tab = page.eventTabs[size_t(p)];
            QCOMPARE(page.pcEvnts->widget(p), tab);
            QCOMPARE(tab->objectName(), names[p]);
            QCOMPARE(page.pcEvnts->tabText(p), captions[p]);
            QCOMPARE(tab->type(), types[p]);
            QCOMPARE(page.tabOfType(types[p]), tab);
            QCOMPARE(tab->lTerm->objectName(), u"lTerm"_qs + n);
            QCOMPARE(tab->cbSubType->objectName(), u"cbSubType"_qs + n);
            QCOMPARE(tab->sgEvents->objectName(), u"sgEvents"_qs + n);
            QCOMPARE(tab->lPeriodCaption->text(), u"Период исполнения"_qs);
            QCOMPARE(tab->lSubTypeCaption->text(), u"Подгруппа мероприятий"_qs);
            QVERIFY(!tab->cbSubType->isEditable());
            const EventGrid& g = *tab->sgEvents;
            QCOMPARE(g.columnCount(), 6);
            QCOMPARE(g.rowCount(), 1);  // under the title row
            QVERIFY(g.isColumnHidden(0));
            QVERIFY(g.isColumnHidden(5));
            // Only the lower bound is checked here, as this column's width depends on the page
            // size; theArrangementFollowsThePageSize checks the exact sum.
            QVERIFY(g.columnWidth(1) >= 200);  // the event name takes the room left
            QCOMPARE(g.columnWidth(2), 250);
            QCOMPARE(g.columnWidth(3), 150);
            QCOMPARE(g.columnWidth(4), 130);
            QVERIFY(g.showGrid());
        }
        // A type without a tab gives null, so callers have to check before using the result.
        QVERIFY(page.tabOfType(5) == nullptr);
        // The case list binds to the data module when the tab is first shown
        // (the window is built before the module exists).
        signIn(3, 0);
        page.tabShown();
        // The case list: the designed columns, the technical ones hidden.
        const DbGrid& list = *page.dbgOrgIpra;
        QCOMPARE(list.gridColumns().first().title, u"№ ИПРА"_qs);
        QCOMPARE(list.gridColumns().first().width, 108);
        QCOMPARE(list.columnOf(u"ch_send_mo"_qs), 9);
        QVERIFY(list.isColumnHidden(list.columnOf(u"id"_qs)));
        QVERIFY(list.isColumnHidden(list.columnOf(u"resp_mo_id"_qs)));
        QVERIFY(!list.isColumnHidden(list.columnOf(u"dt"_qs)));
    }

    // Titles are compared over all six columns. The empty strings at both ends belong to columns 0
    // and 5, which are hidden and stay untitled.
    void writeGridTitles() {
        RecordingShell shell;
        OrgIpraPage page(shell);
        page.WriteGridTitles();
        for (EventTypeTab* tab : page.eventTabs)
            QCOMPARE(titlesOf(*tab->sgEvents),
                     (QStringList{QString(), u"Мероприятие"_qs, u"Исполнитель"_qs, u"Результат"_qs,
                                  u"Дата выполнения"_qs, QString()}));
    }

    void resultListKeepsEveryRowTrimmed() {
        RecordingShell shell;
        OrgIpraPage page(shell);
        page.LoadResultList();
        QCOMPARE(itemsOf(*page.cbEvRes),
                 (QStringList{u"Выполнено"_qs, u"Частично"_qs, u"Отказ"_qs, u"Нет показаний"_qs,
                              u"Противопоказания"_qs, u"Неявка"_qs, u"Переезд"_qs, u"Смерть"_qs}));
        // ResultIds runs parallel to the combo box: the id at an index belongs to the item at the
        // same index, so both have to be filled in the same order.
        QCOMPARE(page.ResultIds, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        // Index -1 means nothing is chosen; a freshly loaded list must not preselect its first
        // result.
        QCOMPARE(page.cbEvRes->currentIndex(), -1);
        // More than eleven results: all of them, in id order.
        db_->exec(
            u"insert into rhb_res (id, name, shname) select n, 'Итог ' || n, '  Итог ' || "
            "n || '  ' from generate_series(9, 14) n"_qs);
        // A second load replaces the list instead of appending: 8 seeded rows plus 6 new ones give
        // 14, where appending would give 22.
        page.LoadResultList();
        QCOMPARE(page.cbEvRes->count(), 14);
        QCOMPARE(page.ResultIds.size(), 14);
        QCOMPARE(page.cbEvRes->itemText(13), u"Итог 14"_qs);
        QCOMPARE(page.ResultIds.last(), 14);
        // The query is only a means of loading and is closed again once the list has been copied.
        QVERIFY(!dm_->adoqRes.isOpen());
        // Back to the 8 seeded results, which later tests count exactly.
        db_->exec(u"delete from rhb_res where id > 8"_qs);
    }

    void subtypesByIdTrimmedAndNoneChosen() {
        RecordingShell shell;
        OrgIpraPage page(shell);
        page.FillSubtypes(3);
        EventTypeTab& tab = *page.tabOfType(3);
        QCOMPARE(itemsOf(*tab.cbSubType),
                 (QStringList{u"Реконструктивная операция"_qs, u"Эндопротезирование"_qs}));
        // SubtypeIds is indexed by tab position, so type 3 is found at 1. Its ids follow the order
        // of the combo box items.
        QCOMPARE(page.SubtypeIds[1], (QList<int>{5, 6}));
        QCOMPARE(tab.cbSubType->currentIndex(), -1);
        QCOMPARE(tab.cbSubType->currentText(), QString());
        // Refilled after a choice: again nothing chosen.
        tab.cbSubType->setCurrentIndex(1);
        // Two items after the refill show that the old ones were cleared, and the choice of index
        // 1 made above must not survive.
        page.FillSubtypes(3);
        QCOMPARE(tab.cbSubType->currentIndex(), -1);
        QCOMPARE(tab.cbSubType->count(), 2);
        QVERIFY(!dm_->adoqEvSubType.isOpen());
    }

    // Guards against a fixed capacity for subtypes. Ids 100 to 159 add 60 rows to the 2 seeded for
    // type 4, giving 62, so the last item has index 61 and id 159. The leading blank in the
    // inserted names shows that they are trimmed.
    void moreThan51SubtypesAreAllOffered() {
        db_->exec(
            u"insert into rhb_evnt (id, typeid, name) select n, 4, ' Изделие ' || n from "
            "generate_series(100, 159) n"_qs);
        RecordingShell shell;
        OrgIpraPage page(shell);
        page.FillSubtypes(4);
        QCOMPARE(page.tabOfType(4)->cbSubType->count(), 62);
        QCOMPARE(page.SubtypeIds[2].size(), 62);
        QCOMPARE(page.SubtypeIds[2].last(), 159);
        QCOMPARE(page.tabOfType(4)->cbSubType->itemText(61), u"Изделие 159"_qs);
        // Other types keep their own rows.
        QVERIFY(page.SubtypeIds[0].isEmpty());
        // Removes the added rows so that the shared dictionary is back to its seeded subtypes.
        db_->exec(u"delete from rhb_evnt where id >= 100"_qs);
    }

    void showListsTheOrganisationsCasesNewestFirst() {
        const int older = caseFor(4, u"2020-01-10"_qs);
        const int newer = caseFor(4, u"2021-05-01"_qs);
        // A case of another organisation, dated between the other two, which must not appear in
        // the list.
        caseFor(5, u"2021-01-01"_qs);
        RecordingShell shell;
        OrgIpraPage page(shell);
        signIn(4, 0);
        page.tabShown();
        QVERIFY(dm_->adoqOrgIpra.isOpen());
        QCOMPARE(listedCases(), (QList<int>{newer, older}));
        QCOMPARE(page.dbgOrgIpra->model()->rowCount(), 2);
        // The first showing also writes the grid titles and loads the results; the test calls
        // neither step itself.
        QCOMPARE(titlesOf(*page.tabOfType(2)->sgEvents).at(1), u"Мероприятие"_qs);
        QCOMPARE(page.cbEvRes->count(), 8);
        // Shown again: the list is read afresh.
        const int newest = caseFor(4, u"2022-02-02"_qs);
        page.tabShown();
        QCOMPARE(listedCases(), (QList<int>{newest, newer, older}));
        // The data module outlives the page, so the query is closed here and the next test does
        // not start with it open.
        dm_->adoqOrgIpra.close();
    }

    // The last argument of event is its state: 2 is sent, 1 returned, 0 still being recorded. The
    // first two states bring a case into the reviewer's list, the last does not. Signing in as
    // organisation 7 while one expected case belongs to 6 shows that the list is not limited to
    // the reviewer's own organisation.
    void reviewerListsSentCasesOfEveryOrganisation() {
        const int sent = caseFor(6, u"2020-03-03"_qs);
        rows_->event(sent, 2, 1, 2);
        const int returned = caseFor(7, u"2020-04-04"_qs);
        rows_->event(returned, 2, 1, 1);
        const int recording = caseFor(6, u"2020-05-05"_qs);
        rows_->event(recording, 2, 1, 0);
        // Showing the page at the reviewer's level replaces the query text, so the designed text
        // has to be saved before tabShown.
        const QString designed = dm_->adoqOrgIpra.sql();
        RecordingShell shell;
        OrgIpraPage page(shell);
        signIn(7, 8);
        page.tabShown();
        // Cases left by other tests may be listed too, hence the checks for membership and
        // relative order instead of an exact list.
        const QList<int> listed = listedCases();
        QVERIFY(listed.contains(sent));
        QVERIFY(listed.contains(returned));
        QVERIFY(!listed.contains(recording));
        QVERIFY(listed.indexOf(returned) < listed.indexOf(sent));  // newest first
        // The level does not change during a run, nor does the replaced text; the other
        // tests here sign in again, so they get the designed text back.
        dm_->adoqOrgIpra.setSql(designed);
    }

    // The case list over the event types in two thirds of the width, the list a third of
    // the height; the event grids fill their tabs, the event name taking the room left.
    void theArrangementFollowsThePageSize_data() {
        // Qt Test runs the test function of the same name once for each row added here.
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("1190x760") << QSize(1190, 760);
        QTest::newRow("1590x860") << QSize(1590, 860);
    }
    void theArrangementFollowsThePageSize() {
        QFETCH(QSize, pageSize);
        RecordingShell shell;
        OrgIpraPage page(shell);
        page.resize(pageSize);
        // The event types stay hidden until a case is clicked, so they are shown by hand;
        // otherwise they would take no part in the layout being measured.
        page.pOrgEvnts->show();
        page.show();
        // Geometry is read only once the window is on screen, when the layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QRect list = test::rectIn(page.dbgOrgIpra, &page);
        const QRect events = test::rectIn(page.pOrgEvnts, &page);
        // Two thirds with some slack for margins and splitters: at a width of 1190 the list may be
        // about 738 to 809 pixels wide.
        const double share = double(list.width()) / pageSize.width();
        QVERIFY2(share > 0.62 && share < 0.68, qPrintable(QString::number(share)));
        const double high = double(list.height()) / pageSize.height();
        QVERIFY2(high > 0.25 && high < 0.34, qPrintable(QString::number(high)));
        QVERIFY(events.top() > list.bottom());
        QCOMPARE(events.left(), list.left());
        QCOMPARE(events.width(), list.width());
        QVERIFY(events.bottom() > pageSize.height() - 12);
        int filled = 0;
        for (EventTypeTab* tab : page.eventTabs) {
            const EventGrid& g = *tab->sgEvents;
            QCOMPARE(g.columnWidth(2), 250);
            QVERIFY(g.width() > tab->width() - 30);
            // The columns fill the grid: the event name has the room the others leave.
            if (!g.isVisible())
                continue;
            int widths = 0;
            for (int c = 0; c < g.columnCount(); ++c)
                if (!g.isColumnHidden(c))
                    widths += g.columnWidth(c);
            // The fixed columns take 250 + 150 + 130 = 530 and the event name gets the rest, but
            // at least 200. A viewport of 900 gives the name 370 and a sum of 900; one of 600
            // still gives a sum of 730.
            QCOMPARE(widths, qMax(g.viewport()->width(), 200 + 250 + 150 + 130));
            ++filled;
        }
        // Grids on tabs that are not current are skipped above, so this makes sure that at least
        // one was really measured.
        QVERIFY(filled > 0);
        const QStringList problems = test::layoutProblems(&page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void dictionaryIsTheThirdSetUpAndReleasedAtClose() {
        RecordingShell shell;
        OrgIpraPage page(shell);
        // The editor's executor mode, the dictionary, the editor's name mode: one each.
        QCOMPARE(shell.setUps.size(), size_t(3));
        for (SetUpStep step :
             {SetUpStep::EditorExecutorMode, SetUpStep::Dictionary, SetUpStep::EditorNameMode})
            QCOMPARE(shell.setUps.at(step).size(), size_t(1));
        QCOMPARE(shell.setUps.count(SetUpStep::ExecutorList), size_t(0));
        // Empties the dictionary first, so the names counted below can only come from the set-up
        // steps run here.
        ReleaseDictionary();
        shell.runSetUps();
        QCOMPARE(DictionaryNames.size(),
                 db_->scalar(u"select count(*) from kv_rhb_dic"_qs).toInt());
        // Tearing down has to clear names and ids together, as the two lists describe the same
        // entries.
        shell.runTearDowns();
        QVERIFY(DictionaryNames.isEmpty());
        QVERIFY(DictionaryIds.isEmpty());
    }

    void mainWindowOpensThePageForLevel0() {
        caseFor(2, u"2021-06-06"_qs);
        // Signed in before the window is built, because its opening page and case list depend on
        // the organisation's level.
        signIn(2, 0);
        ReleaseDictionary();
        // Catches the dialogs opened while it is in scope; the empty list checked below means that
        // start-up raised no message.
        DialogScript script;
        {
            // The inner block closes and destroys the window before the dictionary is checked
            // again, so the release at close is covered as well.
            TfMain w;
            w.resize(1200, 900);
            w.show();
            QCOMPARE(script.texts(), QStringList{});
            QCOMPARE(w.pcMain->currentWidget(), w.tsOrgIpra);
            QVERIFY(!DictionaryNames.isEmpty());
            QVERIFY(dm_->adoqOrgIpra.isOpen());
            QVERIFY(w.tsOrgIpra->dbgOrgIpra->model()->rowCount() >= 1);
            QCOMPARE(w.tsOrgIpra->cbEvRes->count(), 8);
            const double share = double(w.tsOrgIpra->dbgOrgIpra->width()) / w.tsOrgIpra->width();
            QVERIFY2(share > 0.62 && share < 0.68, qPrintable(QString::number(share)));
            w.close();
        }
        QVERIFY(DictionaryNames.isEmpty());
        dm_->adoqOrgIpra.close();
    }
};

QTEST_MAIN(TestOrgIpraPage)
#include "test_orgipra_page.moc"
