/*
 * Tests DbGrid, a read-only table view tied to a database query, in both directions: moving,
 * closing or refiltering the query has to move the grid, and clicks and keys in the grid have to
 * move the query. Further tests cover column layout, its storage per login, row colours and the
 * cost of painting a very large result. The tables are filled once and only read afterwards, while
 * init() builds a fresh query, data source and grid for each test. These three depend on one
 * another in that order, so they are released in reverse.
 */
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/grid/db_grid.h"
#include "pages/ui_state.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// A fixed highlight, installed in init(), so that pixel checks do not depend on the platform's
// palette. It differs from the colours the row callback returns.
const QColor kHighlight(10, 20, 200);

// The column set most tests rely on, each entry covering a case: centred with a width, plain,
// hidden, fixed-width text, and a bare field name. The last one, udt, is in neither test table and
// has no title or width, so it shows what the grid falls back to.
QList<GridColumn> designed() {
    return {centred({u"id"_qs, u"№"_qs, 60}),
            {u"name"_qs, u"Наименование"_qs, 300},
            hiddenColumn(u"state"_qs),
            {u"pad"_qs, u"Код"_qs, 120},
            {u"udt"_qs}};
}

}  // namespace

// db_ and dm_ last for the whole run, the other three for one test. They are declared in order of
// dependence: the grid shows ds_, ds_ wraps q_, and q_ runs on the connection held by dm_.
class TestDbGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<Query> q_;
    std::unique_ptr<DataSource> ds_;
    std::unique_ptr<DbGrid> grid_;

    // The position is relative to the viewport and is computed for rows scrolled out of view as
    // well. Tests use that to check scrolling: the point lies inside the viewport only when the
    // row has been brought into view.
    QPoint cellCentre(int row, int column) {
        return grid_->visualRect(grid_->model()->index(row, column)).center();
    }
    void click(int row, int column) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    // What a real double click delivers: press and release, then the
    // double-click event on the same spot.
    void doubleClick(const QPoint& at) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, at);
    }
    QColor pixelOf(int row) {
        // Right edge of the wide name cell: background, never text.
        const QRect r = grid_->visualRect(grid_->model()->index(row, 1));
        // Grabbing renders the viewport afresh, so the row colour callback runs before the pixel
        // is read.
        return grid_->viewport()->grab().toImage().pixelColor(r.right() - 4, r.center().y());
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        // The type character(20) pads with blanks, so 'к1' is stored 20 characters long.
        db_->exec(u"create table g(id int, name text, state int, pad character(20))"_qs);
        db_->exec(
            u"insert into g select i, 'Строка ' || i, i % 4, 'к' || i "
            "from generate_series(1, 40) i"_qs);
        // Built once because of its size; only the test for large results reads it.
        db_->exec(
            u"create table big as select i as id, 'Запись ' || i as name, i % 4 as state, "
            "'x'::character(20) as pad from generate_series(1, 50000) i"_qs);
    }
    void init() {
        q_ = std::make_unique<Query>(dm_->conPg, u"adoqGrid"_qs, u"select * from g order by id"_qs);
        ds_ = std::make_unique<DataSource>(*q_);
        grid_ = std::make_unique<DbGrid>();
        // Set while the query is still closed: the designed columns do not need a result, and
        // opening the query fills them.
        grid_->setDataSource(*ds_, designed());
        QPalette p = grid_->palette();
        p.setColor(QPalette::Highlight, kHighlight);
        grid_->setPalette(p);
        // Far too low for 40 rows, so reaching the later ones requires scrolling.
        grid_->resize(700, 300);
        q_->open();
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    }
    void cleanup() {
        // The reverse of the order in init(): the grid uses the data source, which refers to the
        // query.
        grid_.reset();
        ds_.reset();
        q_.reset();
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void showsTheDesignedColumnsInTheirOrder() {
        QAbstractItemModel* m = grid_->model();
        QCOMPARE(m->columnCount(), 5);
        QCOMPARE(m->rowCount(), 40);
        const QStringList titles = {u"№"_qs, u"Наименование"_qs, u"state"_qs, u"Код"_qs, u"udt"_qs};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(grid_->fieldOf(3), u"pad"_qs);
        // Field names are matched without regard to case; an unknown name gives -1.
        QCOMPARE(grid_->columnOf(u"NAME"_qs), 1);
        QCOMPARE(grid_->columnOf(u"nothing"_qs), -1);
        QVERIFY(grid_->isColumnHidden(2));
        QVERIFY(!grid_->isColumnHidden(1));
        QCOMPARE(grid_->columnWidth(0), 60);
        QCOMPARE(grid_->columnWidth(1), 300);
        // udt was designed without a width and gets the header's default.
        QCOMPARE(grid_->columnWidth(4), grid_->horizontalHeader()->defaultSectionSize());
        QCOMPARE(m->index(2, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(m->index(2, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(m->index(2, 0).data().toString(), u"3"_qs);
        QCOMPARE(m->index(2, 1).data().toString(), u"Строка 3"_qs);
        // Fixed-width padding is not shown but stays in the raw value.
        QCOMPARE(m->index(2, 3).data().toString(), u"к3"_qs);
        QCOMPARE(m->index(2, 3).data(DataSource::RawRole).toString().size(), 20);
        // A designed column the result lacks shows empty cells.
        QCOMPARE(m->index(2, 4).data().toString(), QString());
        // Row 5 holds id 6, and 6 % 4 is 2. The value can be read although the state column is
        // hidden.
        QCOMPARE(grid_->rawValue(5, u"state"_qs).toInt(), 2);
        QVERIFY(!grid_->rawValue(5, u"nothing"_qs).isValid());
    }

    void isReadOnlyWithOneWholeRowSelected() {
        QAbstractItemModel* m = grid_->model();
        QVERIFY(!(m->flags(m->index(1, 1)) & Qt::ItemIsEditable));
        QCOMPARE(grid_->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Tries the usual ways into an editor one after another: click, double click, F2 and
        // typing.
        click(4, 1);
        doubleClick(cellCentre(4, 1));
        QTest::keyClick(grid_->viewport(), Qt::Key_F2);
        QTest::keyClicks(grid_->viewport(), u"abc"_qs);
        QVERIFY(grid_->findChildren<QLineEdit*>().isEmpty());  // no editor opened
        QCOMPARE(q_->field(u"name"_qs).asString(), u"Строка 5"_qs);
        // Ctrl-click on another row does not add it to the selection.
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(6, 1));
        const QModelIndexList rows = grid_->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        // The selection model counts hidden columns too, hence five cells for the five designed
        // columns in one row.
        QCOMPARE(grid_->selectionModel()->selectedIndexes().size(), 5);  // the whole row
    }

    // Each case moves the query in a different way and gives the grid row expected afterwards.
    // Rows count from 0, so locating id 30 gives row 29.
    void followsTheQuery_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");  // expected grid row; -1 none
        QTest::newRow("moveTo") << u"moveTo"_qs << 12;
        QTest::newRow("next") << u"next"_qs << 1;
        QTest::newRow("locate") << u"locate"_qs << 29;
        QTest::newRow("past the last row") << u"eof"_qs << -1;
        QTest::newRow("close") << u"close"_qs << -1;
        QTest::newRow("close and open") << u"reopen"_qs << 0;
        QTest::newRow("suspended reopen and locate") << u"suspended"_qs << 33;
        QTest::newRow("new text") << u"text"_qs << 0;
        QTest::newRow("filter") << u"filter"_qs << 0;
    }
    void followsTheQuery() {
        QFETCH(QString, how);
        QFETCH(int, row);
        // None of the cases expects row 8, so a grid that ignored the query would fail each of
        // them.
        click(8, 1);
        QCOMPARE(q_->currentRow(), 8);
        int rows = 40;
        if (how == u"moveTo") {
            q_->moveTo(12);
        } else if (how == u"next") {
            q_->first();
            q_->next();
        } else if (how == u"locate") {
            QVERIFY(q_->locate(u"id"_qs, 30));
        } else if (how == u"eof") {
            // Leaves the query behind its last record. The grid then has no current row and no
            // selection, although its 40 rows are still shown.
            while (!q_->eof())
                q_->next();
        } else if (how == u"close") {
            q_->close();
            rows = 0;
        } else if (how == u"reopen") {
            q_->close();
            q_->open();
        } else if (how == u"suspended") {
            // While controls are disabled the grid keeps row 8 through close, open and locate.
            // enableControls() brings it straight to row 33, where id 34 is.
            q_->disableControls();
            q_->close();
            q_->open();
            QVERIFY(q_->locate(u"id"_qs, 34));
            QCOMPARE(grid_->currentIndex().row(), 8);  // the grid waits
            q_->enableControls();
        } else if (how == u"text") {
            // The ids 21 to 40 in descending order: 20 rows, with 40 at the top.
            q_->setSql(u"select * from g where id > 20 order by id desc"_qs);
            q_->open();
            rows = 20;
        } else if (how == u"filter") {
            // state is id % 4, so the filter keeps 4, 8 and so on up to 40: ten rows, with id 8 in
            // row 1.
            q_->setFilter(u"state=0"_qs);
            q_->setFiltered(true);
            rows = 10;
        }
        QCOMPARE(grid_->model()->rowCount(), rows);
        QCOMPARE(grid_->currentIndex().row(), row);
        const QModelIndexList selected = grid_->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), row < 0 ? 0 : 1);
        if (row >= 0) {
            QCOMPARE(selected.first().row(), row);
            // The current row also has to be scrolled into view; row 33 is not among the rows
            // visible at the start.
            QVERIFY(grid_->viewport()->rect().contains(cellCentre(row, 0)));
            QCOMPARE(q_->currentRow(), row);
        }
        if (how == u"text")
            QCOMPARE(grid_->model()->index(0, 0).data().toString(), u"40"_qs);
        if (how == u"filter")
            QCOMPARE(grid_->model()->index(1, 0).data().toString(), u"8"_qs);
        // Whatever happened, a click picks a row of the query again.
        if (rows > 0) {
            click(rows - 1, 1);
            QCOMPARE(q_->currentRow(), rows - 1);
        }
    }

    // cellClick and dblClick both carry the row and the field name. Moving by keys shifts the
    // query just as a click does, but sends no cellClick.
    void userMovesTheQuery() {
        QSignalSpy cells(grid_.get(), &DbGrid::cellClick);
        QSignalSpy doubles(grid_.get(), &DbGrid::dblClick);
        click(3, 3);
        QCOMPARE(q_->currentRow(), 3);
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.last().at(0).toInt(), 3);
        QCOMPARE(cells.last().at(1).toString(), u"pad"_qs);
        grid_->setFocus();
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        QCOMPARE(q_->currentRow(), 5);
        QCOMPARE(q_->field(u"id"_qs).asInteger(), 6);
        QTest::keyClick(grid_.get(), Qt::Key_Up);
        QCOMPARE(q_->currentRow(), 4);
        QCOMPARE(cells.size(), 1);  // keys are no clicks
        QTest::keyClick(grid_.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(q_->currentRow(), 39);
        QVERIFY(grid_->viewport()->rect().contains(cellCentre(39, 0)));
        // Row 37 can be hit because Ctrl+End has just scrolled to the bottom of the list.
        doubleClick(cellCentre(37, 0));
        QCOMPARE(doubles.size(), 1);
        QCOMPARE(doubles.last().at(0).toInt(), 37);
        QCOMPARE(doubles.last().at(1).toString(), u"id"_qs);
        QCOMPARE(q_->field(u"id"_qs).asInteger(), 38);
        // Double-clicking below the last row is no row.
        q_->setSql(u"select * from g where id < 3 order by id"_qs);
        q_->open();
        doubleClick(QPoint(20, grid_->viewport()->height() - 5));
        QCOMPARE(doubles.size(), 1);
    }

    // The cases skip the hidden column 2 and go past it: column 3 still has to report pad. udt is
    // named too, although the result has no such field.
    void titleClickNamesTheField_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("field");
        QTest::newRow("№") << 0 << u"id"_qs;
        QTest::newRow("Наименование") << 1 << u"name"_qs;
        QTest::newRow("Код") << 3 << u"pad"_qs;
        QTest::newRow("udt") << 4 << u"udt"_qs;
    }
    void titleClickNamesTheField() {
        QFETCH(int, column);
        QFETCH(QString, field);
        QSignalSpy titles(grid_.get(), &DbGrid::titleClick);
        QSignalSpy cells(grid_.get(), &DbGrid::cellClick);
        // Gives the title click something to disturb: the query position, the selected row and the
        // count of cell clicks all have to stay as they are.
        click(6, 1);
        QHeaderView* h = grid_->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().at(0).toString(), field);
        QCOMPARE(cells.size(), 1);
        QCOMPARE(q_->currentRow(), 6);
        QCOMPARE(grid_->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(grid_->selectionModel()->selectedRows().first().row(), 6);
    }

    void columnLayoutSurvivesReopening() {
        // The width set here has to outlive closing, reopening and a result that lacks state and
        // pad. The designed columns stay in place during that time, so pad is still column 3 when
        // its data returns.
        grid_->horizontalHeader()->resizeSection(1, 222);  // as the user drags it
        q_->close();
        q_->open();
        q_->setSql(u"select id, name from g"_qs);  // fewer columns for a while
        q_->open();
        q_->setSql(u"select * from g order by id"_qs);
        q_->open();
        QCOMPARE(grid_->columnWidth(0), 60);
        QCOMPARE(grid_->columnWidth(1), 222);
        QVERIFY(grid_->isColumnHidden(2));
        QCOMPARE(grid_->model()->index(0, 3).data().toString(), u"к1"_qs);
    }

    // A filling column takes the room the others leave, never less than designed, and
    // stays as the user leaves it once he sets a width.
    void aFillingColumnTakesTheRoomLeft() {
        QList<GridColumn> columns = designed();
        // Only the name column fills; its designed 300 pixels become its minimum. The grid is
        // given the changed columns and the query is reopened before the sizes are checked.
        columns[1] = filling(columns[1]);
        grid_->setDataSource(*ds_, columns);
        q_->close();
        q_->open();
        // Adds up the widths of the visible columns. The sum equals the viewport width exactly
        // when the filling column has taken all the room left.
        auto rightEdge = [this] {
            int right = 0;
            for (int c = 0; c < grid_->model()->columnCount(); ++c)
                if (!grid_->isColumnHidden(c))
                    right += grid_->columnWidth(c);
            return right;
        };
        grid_->resize(1200, 300);
        QTRY_COMPARE(rightEdge(), grid_->viewport()->width());
        QVERIFY(grid_->columnWidth(1) > 300);
        // The other columns need 180 pixels plus the default width of udt, which leaves less than
        // 300 of 400, so the minimum applies.
        grid_->resize(400, 300);
        QTRY_COMPARE(grid_->columnWidth(1), 300);  // as designed: the grid scrolls
        grid_->resize(1000, 300);
        QTRY_COMPARE(rightEdge(), grid_->viewport()->width());
        // Setting one column's width by hand ends the filling, even though it is not the filling
        // column that was changed.
        grid_->horizontalHeader()->resizeSection(3, 150);  // as the user drags it
        const int kept = grid_->columnWidth(1);
        grid_->resize(1300, 300);
        // Nothing is supposed to change here, so a polling check would pass at once; the wait
        // gives a wrong adjustment time to happen.
        QTest::qWait(20);
        QCOMPARE(grid_->columnWidth(1), kept);
        QCOMPARE(grid_->columnWidth(3), 150);
    }

    // What a user made of the columns (widths, order, a hidden column) comes back when the
    // program starts again and builds the grid afresh, read from the file alone; another
    // login sees the designed columns.
    void theUsersColumnsAreKeptAcrossARestart() {
        QTemporaryDir dir;
        const QByteArray before = qgetenv("KORVEL_UI_STATE");
        const QString first = dir.filePath(u"first.ini"_qs);
        const QString second = dir.filePath(u"second.ini"_qs);
        qputenv("KORVEL_UI_STATE", first.toUtf8());
        // The login is set before the grid is built, so what the grid reads and stores belongs to
        // that user.
        UiState::setUser(u"anna"_qs);
        // Stands for a program start: the old grid is gone before the new one exists. Each build
        // uses the same object name and the same designed columns, so a difference between two
        // builds comes from the stored state.
        auto build = [this] {
            grid_.reset();
            grid_ = std::make_unique<DbGrid>();
            grid_->setObjectName(u"dbgKept"_qs);
            grid_->setDataSource(*ds_, designed());
            grid_->resize(700, 300);
            grid_->show();
            QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        };
        build();
        QHeaderView* h = grid_->horizontalHeader();
        h->resizeSection(1, 222);  // as the user drags them
        h->resizeSection(3, 77);
        // moveSection() takes visual positions, so the present position of column 3 is looked up
        // first. The widths checked below go by logical column and are not affected by the move.
        h->moveSection(h->visualIndex(3), 0);
        {
            // The header's context menu, as the user hides «№».
            std::unique_ptr<QMenu> menu(grid_->columnMenu());
            const QList<QAction*> actions = menu->actions();
            const auto number = std::find_if(actions.begin(), actions.end(), [](QAction* a) {
                return a->data().toString() == u"id";
            });
            QVERIFY(number != actions.end());
            (*number)->toggle();
        }
        // Writes the state out before the file is copied; what had not reached the disk would be
        // missing from the copy.
        UiState::sync();
        grid_.reset();
        // A new start reads only what is on disk.
        QVERIFY(QFile::copy(first, second));
        // A different path keeps the state still held in memory for the first file from answering
        // in place of the disk.
        qputenv("KORVEL_UI_STATE", second.toUtf8());
        // The grid is rebuilt while the query is closed and the query is opened afterwards, the
        // same order as in init().
        q_->close();
        build();
        q_->open();
        h = grid_->horizontalHeader();
        QCOMPARE(grid_->columnWidth(1), 222);
        QCOMPARE(grid_->columnWidth(3), 77);
        QCOMPARE(h->visualIndex(3), 0);
        QVERIFY(grid_->isColumnHidden(0));
        QVERIFY(grid_->isColumnHidden(2));  // hidden by design still
        // The state file stays the same and only the login changes, so the designed layout has to
        // come from there being nothing stored for this user.
        UiState::setUser(u"boris"_qs);
        build();
        h = grid_->horizontalHeader();
        QCOMPARE(grid_->columnWidth(1), 300);
        QCOMPARE(h->visualIndex(3), 3);
        QVERIFY(!grid_->isColumnHidden(0));
        // Puts the login and the environment back, so that later tests do not read or write the
        // files of this one.
        UiState::setUser(QString());
        qputenv("KORVEL_UI_STATE", before);
    }

    // Covers both answers a page can give for the selected row: no colour, which leaves the
    // highlight, or one of its own, which replaces it.
    void rowColoursComeFromThePage_data() {
        QTest::addColumn<bool>("colourSelected");
        QTest::addColumn<QColor>("selectedRow");
        QTest::addColumn<QColor>("otherRow");
        QTest::newRow("highlight stays") << false << kHighlight << QColor(250, 234, 180);
        QTest::newRow("own colour when selected")
            << true << QColor(255, 174, 201) << QColor(250, 234, 180);
    }
    void rowColoursComeFromThePage() {
        QFETCH(bool, colourSelected);
        QFETCH(QColor, selectedRow);
        QFETCH(QColor, otherRow);
        QList<int> asked;
        // The callback gets the row and whether it is selected. A background left unset keeps the
        // usual colour. With colourSelected false, a selected row matches neither branch, even
        // with state 1, and so stays highlighted.
        grid_->setRowColours([&](int row, bool selected) {
            asked << row;
            RowColours c;
            if (selected && colourSelected)
                c.background = QColor(255, 174, 201);
            else if (!selected && grid_->rawValue(row, u"state"_qs).toInt() == 1)
                c.background = QColor(250, 234, 180);
            return c;
        });
        q_->moveTo(4);  // id 5, state 1
        QCOMPARE(pixelOf(4), selectedRow);
        QCOMPARE(pixelOf(0), otherRow);                                // id 1, state 1
        QCOMPARE(pixelOf(1), grid_->palette().color(QPalette::Base));  // state 2: own colours
        QVERIFY(asked.contains(4));
    }

    // Counts the calls of the colour callback to measure how much is painted: with 50000 rows the
    // count has to depend on the viewport and not on the result.
    void tensOfThousandsOfRowsCostOnlyTheVisibleOnes() {
        int asked = 0;
        grid_->setRowColours([&](int, bool) {
            ++asked;
            return RowColours{};
        });
        q_->setSql(u"select * from big order by id"_qs);
        q_->open();
        QCOMPARE(grid_->model()->rowCount(), 50000);
        // Fixed row heights spare the view from measuring the contents of each row.
        QCOMPARE(grid_->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(grid_->rowHeight(49999), grid_->rowHeight(0));
        q_->moveTo(49999);
        QVERIFY(grid_->viewport()->rect().contains(cellCentre(49999, 0)));
        asked = 0;
        grid_->viewport()->repaint();
        // The two extra rows allow for partly visible ones at the top and bottom. With a viewport
        // 270 high and rows of 30 this gives 9 + 2 = 11. The limit is four calls per row, one for
        // each visible column, so 44.
        const int visibleRows = grid_->viewport()->height() / grid_->rowHeight(0) + 2;
        QVERIFY2(asked > 0 && asked <= visibleRows * 4, qPrintable(QString::number(asked)));
        grid_->setFocus();
        asked = 0;
        const int pages = 200;
        for (int i = 0; i < pages; ++i) {
            QTest::keyClick(grid_.get(), Qt::Key_PageUp);
            // Paints at once, so that each page is counted by itself and repaints are not merged
            // into one.
            grid_->viewport()->repaint();
        }
        // Shows that the paging really moved. With 11 visible rows, 200 pages have to cover more
        // than 200 * 7 = 1400 rows, which puts the query above row 48599.
        QVERIFY(q_->currentRow() < 49999 - pages * (visibleRows - 4));
        QVERIFY(grid_->viewport()->rect().contains(cellCentre(q_->currentRow(), 0)));
        // Paging repaints only what comes into view, never the rows in between.
        QVERIFY2(asked <= pages * visibleRows * 4, qPrintable(QString::number(asked)));
    }
};

QTEST_MAIN(TestDbGrid)
#include "test_db_grid.moc"
