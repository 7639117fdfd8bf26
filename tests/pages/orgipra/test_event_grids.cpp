/*
 * Drives the event grids of one OrgIpraPage against a test database. A test stores events through
 * CaseRows or plain SQL, showCase loads the case into the page, a fill call rebuilds one type's
 * grid, and the checks then read cell texts, row heights or drawn pixels. Database, shell and page
 * live for the whole run, so column widths, the active tab and CurrentCase carry over from one
 * test function to the next. Events have to be stored before showCase, because that is where the
 * case reads them.
 */
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/executors/executor_list.h"
#include "pages/orgipra/event_cell_delegate.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/recording_shell.h"
#include "records/prg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::RecordingShell;
using korvel::test::TestDatabase;

namespace {

// The add row is read like any other row, so an expected list ends with an empty string for it:
// events 7 and 9 give "7", "9", "".
QStringList column(const EventGrid& g, int c) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cellText(r, c);
    return out;
}

// The viewport is grabbed rather than the whole grid, because visualRect counts from the
// viewport's corner and the headers would shift the point. The cell has to be in sight, or the
// point lies outside the image.
QColor pixelOfCell(EventGrid& g, int row, int col) {
    const QImage image = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(row, col));
    // The lower right corner: no text reaches it in these rows.
    return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
}

// The height of n lines of text in the grid's font.
int linesHeight(const EventGrid& g, int n) {
    // The rectangle is far wider than one letter and very tall, so the line breaks come from the
    // joined newlines alone and nothing wraps.
    return QFontMetrics(g.font())
        .boundingRect(QRect(0, 0, 1000, 1 << 20), Qt::TextWordWrap,
                      QStringList(n, u"Ш"_qs).join(u'\n'))
        .height();
}

}  // namespace

// Fields built from another field are declared after it: dm_ and rows_ after db_, page_ after
// shell_. Members are destroyed in reverse order, so the page goes before the shell it was built
// on.
class TestEventGrids : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<CaseRows> rows_;
    std::unique_ptr<RecordingShell> shell_;
    std::unique_ptr<OrgIpraPage> page_;

    // A fresh case shown on the page, with the given events already stored.
    void showCase(int prgId) {
        // Assigning frees the case of the test before. Just the data is loaded here; a caller
        // still has to call a fill method to bring it into a grid.
        page_->CurrentCase = std::make_unique<TPRG>();
        page_->CurrentCase->LoadCase(prgId);
        page_->CurrentCase->LoadEventDetails();
    }
    // The pointer is not checked, so the type must be one the page has a tab for.
    EventGrid& grid(int type) { return *page_->gridOfType(type); }
    void update(int id, const QString& set) {
        // The text of set goes in first and unescaped: callers quote their own strings, and a
        // marker such as %1 inside it would receive the id instead.
        db_->exec(u"update k_evdt set %1 where id=%2"_qs.arg(set).arg(id));
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
        // Type 3 without subtypes for the cases that need one.
        db_->exec(u"delete from rhb_evnt where typeid=3"_qs);
        // Loaded once for the whole class; the executor names checked later come from this list.
        LoadExecutorList();
        shell_ = std::make_unique<RecordingShell>();
        page_ = std::make_unique<OrgIpraPage>(*shell_);
        page_->resize(1200, 900);
        page_->pOrgEvnts->show();
        page_->show();
        // The pixel checks need a window that is really drawn. If it is not exposed in time,
        // initTestCase fails and Qt Test runs none of the test functions.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->WriteGridTitles();
        page_->LoadResultList();
    }
    void cleanupTestCase() {
        // The page goes first, while the data module and the database still exist, and the
        // database goes after the data module that was given its settings.
        page_.reset();
        dm_.reset();
        db_.reset();
    }

    void typeWithoutSubtypesOrEventsShowsTitlesAndTheAddRow() {
        showCase(rows_->plainCase());
        // initTestCase deleted the subtypes of type 3, so there is nothing to pick and the add row
        // appears at once.
        page_->FillSubtypes(3);
        QCOMPARE(page_->tabOfType(3)->cbSubType->count(), 0);
        page_->FillEventGrid(3);
        EventGrid& g = grid(3);
        QCOMPARE(g.rowCount(), 1);
        QVERIFY(IsAddEventRow(g.rowAt(0)));
        QCOMPARE(g.horizontalHeaderItem(kColName)->text(), u"Мероприятие"_qs);
        QCOMPARE(g.horizontalHeaderItem(kColDate)->text(), u"Дата выполнения"_qs);
    }

    void eventsThenTheAddRowAndTheLastEventKeepsItsRow() {
        const int id = rows_->plainCase();
        // The arguments are case, type, subtype, state and a fixed id, which is why the columns
        // below read 7 and 9 for the ids and 0 and 2 for the states.
        rows_->event(id, 3, 0, 0, 7);
        rows_->event(id, 3, 0, 2, 9);
        showCase(id);
        page_->FillSubtypes(3);
        page_->FillEventGrid(3);
        EventGrid& g = grid(3);
        QCOMPARE(column(g, kColId), (QStringList{u"7"_qs, u"9"_qs, QString()}));
        QCOMPARE(column(g, kColState), (QStringList{u"0"_qs, u"2"_qs, QString()}));
        QCOMPARE(g.cellText(1, kColName), u"Событие"_qs);
        QVERIFY(IsAddEventRow(g.rowAt(2)));
    }

    void withSubtypesNoAddRowUntilASubtypeIsPicked() {
        const int id = rows_->plainCase();
        const int a = rows_->event(id, 2, 1, 0);
        const int b = rows_->event(id, 2, 2, 1);
        const int c = rows_->event(id, 2, 1, 3);
        rows_->event(id, 99, 9, 0);  // another type
        showCase(id);
        page_->FillSubtypes(2);
        EventTypeTab& tab = *page_->tabOfType(2);
        QCOMPARE(tab.cbSubType->count(), 4);
        QCOMPARE(tab.cbSubType->currentIndex(), -1);
        // With index -1 no subtype is picked: the events of subtypes 1 and 2 are listed together,
        // without an add row, and the event of type 99 stays out.
        page_->FillEventGrid(2);
        QCOMPARE(column(grid(2), kColId),
                 (QStringList{QString::number(a), QString::number(b), QString::number(c)}));
        // The user picks the first subtype (id 1) on the active tab.
        page_->pcEvnts->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the test emits it by hand to reach the page's handler.
        tab.cbSubType->setCurrentIndex(0);
        emit tab.cbSubType->activated(0);
        QCOMPARE(column(grid(2), kColId),
                 (QStringList{QString::number(a), QString::number(c), QString()}));
        QVERIFY(IsAddEventRow(grid(2).rowAt(2)));
        // A subtype without events: only the add row.
        tab.cbSubType->setCurrentIndex(2);
        emit tab.cbSubType->activated(2);
        QCOMPARE(grid(2).rowCount(), 1);
        QVERIFY(IsAddEventRow(grid(2).rowAt(0)));
    }

    void namesExecutorsAndResultsFromTheirLists() {
        const int id = rows_->plainCase();
        const int e = rows_->event(id, 4, 7, 0);
        // Empty texts with known ids force a lookup for name, executor and result. The second
        // event has ids of 999 that no list knows: its executor falls back to the stored text,
        // while name and result, with no text stored either, show a dash.
        update(e, u"name='', dicid=5, exname='', exid=2, resdesc='', resid=1"_qs);
        const int lost = rows_->event(id, 4, 7, 0);
        update(lost,
               u"name='', dicid=999, exname='Старая клиника', exid=999, resdesc='', "
               "resid=999"_qs);
        showCase(id);
        ReleaseDictionary();  // every fill loads the whole dictionary itself
        page_->FillEventGridBySubtype(4, 7);
        const EventGrid& g = grid(4);
        QCOMPARE(g.cellText(0, kColName), u"Протез голени"_qs);
        QCOMPARE(g.cellText(0, kColExecutor), u"ГБ № 1"_qs);
        QCOMPARE(g.cellText(0, kColResult), u"Выполнено"_qs);
        QCOMPARE(g.cellText(1, kColName), u"—"_qs);
        QCOMPARE(g.cellText(1, kColExecutor), u"Старая клиника"_qs);
        QCOMPARE(g.cellText(1, kColResult), u"—"_qs);
        // The dictionary was released before the fill, so entries here show that the fill loaded
        // it again.
        QVERIFY(!DictionaryNames.isEmpty());
    }

    void dateColumnEmptyWithoutDate() {
        const int id = rows_->plainCase();
        const int a = rows_->event(id, 99, 9, 0);
        const int b = rows_->event(id, 99, 9, 0);
        // 30.12.1899 is the day that stands for no date, so this row's cell must be empty, while
        // the other event shows the date it was stored with.
        update(b, u"dt='1899-12-30'"_qs);
        showCase(id);
        page_->FillEventGridBySubtype(99, 9);
        QCOMPARE(column(grid(99), kColId),
                 (QStringList{QString::number(a), QString::number(b), QString()}));
        QCOMPARE(column(grid(99), kColDate), (QStringList{u"01.06.2020"_qs, QString(), QString()}));
    }

    void stateColoursAndTheWhiteAddRow_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0") << 0 << QColor(250, 234, 180);
        QTest::newRow("1") << 1 << QColor(255, 128, 64);
        QTest::newRow("2") << 2 << QColor(133, 205, 129);
        QTest::newRow("3") << 3 << QColor(184, 238, 245);
    }
    void stateColoursAndTheWhiteAddRow() {
        QFETCH(int, state);
        QFETCH(QColor, colour);
        const int id = rows_->plainCase();
        rows_->event(id, 4, 8, state);
        showCase(id);
        // Tab 2 holds the grid of type 4; it has to be in front for its cells to be laid out and
        // drawn.
        page_->pcEvnts->setCurrentIndex(2);
        page_->FillEventGridBySubtype(4, 8);
        EventGrid& g = grid(4);
        g.resize(900, g.height());  // every column in sight
        // Selection and current cell are both cleared, as a selected cell is painted in the
        // highlight colour and would hide the state colour.
        g.clearSelection();
        g.setCurrentIndex({});
        QCOMPARE(g.rowCount(), 2);
        for (int c = kColName; c <= kColDate; ++c)
            QCOMPARE(pixelOfCell(g, 0, c), colour);
        QCOMPARE(pixelOfCell(g, 1, kColName), g.palette().color(QPalette::Base));
        QCOMPARE(pixelOfCell(g, 1, kColExecutor), g.palette().color(QPalette::Base));
        // The selected cell is drawn in the highlight colour instead.
        g.setCurrentCell(0, kColResult);
        QCOMPARE(pixelOfCell(g, 0, kColResult), g.palette().color(QPalette::Highlight));
        // The highlight covers the selected cell alone; the rest of the row keeps its state
        // colour.
        QCOMPARE(pixelOfCell(g, 0, kColName), colour);
    }

    void threeHundredEventsAllListed() {
        const int id = rows_->plainCase();
        // QString::arg leaves the doubled percent sign as it is, so the replace afterwards turns
        // it into SQL's modulo. The states run through 0 to 3: n = 5 gives 1.
        db_->exec(
            u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, "
            "resdesc, note, dt, state, dicid) select %1, 99, 9, 'Путёвка ' || n, 0, 'ОЦМР', "
            "0, '', '', '2021-01-01', n %% 4, 0 from generate_series(1, 300) n"_qs.arg(id)
                .replace(u"%%"_qs, u"%"_qs));
        showCase(id);
        page_->FillEventGridBySubtype(99, 9);
        const EventGrid& g = grid(99);
        QCOMPARE(g.rowCount(), 301);
        QStringList ids = column(g, kColId);
        QVERIFY(IsAddEventRow(g.rowAt(300)));
        // The add row's empty id would read as 0 and break the ascending check, so it is dropped
        // first.
        ids.removeLast();
        for (int r = 1; r < ids.size(); ++r)
            QVERIFY(ids[r - 1].toInt() < ids[r].toInt());
        QCOMPARE(g.cellText(299, kColName), u"Путёвка 300"_qs);
    }

    void aThreeLineCellMakesAThreeLineRow() {
        EventGrid& g = grid(2);
        const QFontMetrics fm(g.font());
        const int room = g.columnWidth(kColName) - 6;
        // Three words of which no two fit on one line of the name column.
        QString word = u"Ш"_qs;
        // The word grows until two of them with a space no longer fit, while one still does. Each
        // word then takes a line of its own, so three words make exactly three lines.
        while (fm.horizontalAdvance(word + u' ' + word) <= room)
            word += u'Ш';
        QVERIFY(fm.horizontalAdvance(word) < room);
        const QString text = QStringList(3, word).join(u' ');
        const int id = rows_->plainCase();
        const int tall = rows_->event(id, 2, 3, 0);
        update(tall, u"name='%1'"_qs.arg(text));
        rows_->event(id, 2, 3, 0);
        showCase(id);
        page_->FillEventGridBySubtype(2, 3);
        QCOMPARE(g.rowHeight(0), linesHeight(g, 3));
        QVERIFY(g.rowHeight(0) > linesHeight(g, 2));
        // Short rows get the default height or one line of text, whichever is larger.
        QCOMPARE(g.rowHeight(1), qMax(EventGrid::kDefaultRowHeight, linesHeight(g, 1)));
        QCOMPARE(g.rowHeight(2), qMax(EventGrid::kDefaultRowHeight, linesHeight(g, 1)));
        // Rows never shrink as the column widens; a refill shrinks them back.
        g.setColumnWidth(kColName, 700);
        QCOMPARE(g.rowHeight(0), linesHeight(g, 3));
        // At 700 wide the three words fit on one line, but the row shrinks only with this refill.
        page_->FillEventGridBySubtype(2, 3);
        QCOMPARE(g.rowHeight(0), qMax(EventGrid::kDefaultRowHeight, linesHeight(g, 1)));
        // A narrower column makes the row grow as it is drawn again.
        g.setColumnWidth(kColName, 200);
        QCOMPARE(g.rowHeight(0), linesHeight(g, 3));
    }

    void aWordWiderThanItsColumnBreaksInsideAndTheRowHoldsIt() {
        EventGrid& g = grid(2);
        const QFontMetrics fm(g.font());
        const int room = g.columnWidth(kColResult) - 6;
        // One word that needs more than two lines of the result column.
        QString word = u"Ш"_qs;
        // Past twice the room, the word cannot fit on two lines and has to break inside at least
        // twice.
        while (fm.horizontalAdvance(word) <= 2 * room)
            word += u'ш';
        const int id = rows_->plainCase();
        const int wide = rows_->event(id, 2, 3, 0);
        // With resid 0 the stored text is what the cell shows.
        update(wide, u"resdesc='%1', resid=0"_qs.arg(word));
        showCase(id);
        page_->FillEventGridBySubtype(2, 3);
        QCOMPARE(g.cellText(0, kColResult), word);
        // At least three lines, not exactly three: breaks between letters can leave space unused
        // at the line ends and so need a further line.
        QVERIFY2(
            g.rowHeight(0) >= linesHeight(g, 3),
            qPrintable(u"row %1, three lines %2"_qs.arg(g.rowHeight(0)).arg(linesHeight(g, 3))));
    }

    void withoutACaseTheGridIsEmpty() {
        page_->CurrentCase.reset();
        page_->FillSubtypes(3);
        page_->FillEventGrid(3);
        // One row remains even without a case, and it equals a default-built EventGridRow.
        // CurrentCase stays empty after this test, which is harmless to others since showCase sets
        // a new one.
        QCOMPARE(grid(3).rowCount(), 1);
        QCOMPARE(grid(3).rowAt(0), EventGridRow{});
    }
};

QTEST_MAIN(TestEventGrids)
#include "test_event_grids.moc"
