// The distribution list's search, sorting, work lists and a person's other
// IPRAs, as the user works them.
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/work_list_bar.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Drives the list controls around the distribution grid as a user would: search box, column
// titles, work list buttons and the list of a person's other IPRAs. Each test inserts its IPRAs
// first and then calls openPage, which starts on the undistributed filter. Search text, filter and
// work list narrow the same query together, so the tests check the rows, the detail panel and the
// counters after each step. The counts on the work list buttons arrive later than the rows, and
// checks that wait for them use QTRY_COMPARE.
class TestDistributeLists : public PageFixture {
    Q_OBJECT

    QStringList numbers() {
        // Reads the numbers through the grid by row, not by stepping the query with next(),
        // because a walk would move the current row that the sorting tests compare.
        QStringList out;
        for (int r = 0; r < list().recordCount(); ++r)
            out << page().dbgDistrIpra->rawValue(r, u"prgnum"_qs).toString();
        return out;
    }
    // The number in the query's current record, which can differ from the first row shown.
    QString current() { return list()[u"prgnum"_qs].asString(); }
    void type(const QString& text) {
        QLineEdit* e = page().searchDistr->eSearch;
        e->setFocus();
        e->setText(text);  // as typed (key clicks know only Latin letters)
        // Applies the text at once. Setting the text alone leaves the list as it was until a pause
        // has passed, as typingFollowsAfterAPause shows.
        page().searchDistr->flush();
    }
    void clickTitle(const QString& field) {
        QHeaderView* h = page().dbgDistrIpra->horizontalHeader();
        const int c = page().dbgDistrIpra->columnOf(field);
        // Ten pixels into the section keeps the press off its edge, where a header takes it for
        // resizing and not for a click on the title.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + 10, h->height() / 2));
    }

  private slots:
    void searchNarrowsTheFilterAndEscClears() {
        insertIpra(*db_,
                   {.prgnum = u"A"_qs, .lname = u"Семёнов"_qs, .snils = u"111-111-111 11"_qs});
        // The only one with twos in its SNILS, which the search by digits further down relies on.
        insertIpra(*db_, {.prgnum = u"B"_qs, .lname = u"Петров"_qs, .snils = u"222-222-222 22"_qs});
        insertIpra(*db_, {.prgnum = u"C"_qs, .lname = u"Семенова"_qs, .respMoId = 2});
        openPage();
        QCOMPARE(page().searchDistr->lFound->text(), u"Найдено: 2"_qs);
        // Lower case and е for ё: the search has to find «Семёнов» in spite of both differences.
        type(u"семенов"_qs);
        QCOMPARE(numbers(), QStringList{u"A"_qs});  // C is distributed: the filter holds
        QCOMPARE(page().searchDistr->lFound->text(), u"Найдено: 1"_qs);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        // Changing the filter keeps the search text in force, so «Семенова» joins A while «Петров»
        // stays out.
        clickFilter(0);
        QCOMPARE(numbers(), (QStringList{u"A"_qs, u"C"_qs}));
        // Eleven bare digits find the SNILS stored as 222-222-222 22, so hyphens and spaces do not
        // count.
        type(u"22222222222"_qs);
        QCOMPARE(numbers(), QStringList{u"B"_qs});
        // Esc takes effect without the pause: the full list of three is expected straight after
        // the key, with no flush.
        QTest::keyClick(page().searchDistr->eSearch, Qt::Key_Escape);
        QVERIFY(page().searchDistr->eSearch->text().isEmpty());
        QCOMPARE(numbers().size(), 3);
        QCOMPARE(page().searchDistr->lFound->text(), u"Найдено: 3"_qs);
    }

    // An empty list says why it is empty, in the middle of the grid, so that it does not
    // read as a list that failed to load; a search that finds nothing says so instead.
    void anEmptyListSaysWhy() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .lname = u"Семёнов"_qs, .respMoId = 2});
        openPage();  // the undistributed: none
        DbGrid* grid = page().dbgDistrIpra;
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(grid->emptyText(), u"Все ИПРА распределены"_qs);
        // Taken while the grid is empty under the first message, to be compared with the wordless
        // picture later.
        const QImage said = grid->viewport()->grab().toImage();
        clickFilter(0);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->emptyText(), u"ИПРА ещё не загружены"_qs);  // held for when it empties
        // The grid is now empty because of the search and not because of the filter, so the
        // message has to change with the cause.
        type(u"петров"_qs);
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(grid->emptyText().startsWith(u"Ничего не найдено"_qs));
        // The words are drawn: the empty grid's middle is not the bare background.
        const QImage bare = [&] {
            const QString text = grid->emptyText();
            // Takes the words away for one picture and puts them back, so that the two pictures
            // differ by the message alone.
            grid->setEmptyText({});
            const QImage image = grid->viewport()->grab().toImage();
            grid->setEmptyText(text);
            return image;
        }();
        QVERIFY(said != bare);
        QVERIFY(grid->viewport()->grab().toImage() != bare);
    }

    void typingFollowsAfterAPause() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .lname = u"Семёнов"_qs});
        insertIpra(*db_, {.prgnum = u"B"_qs, .lname = u"Петров"_qs});
        openPage();
        // Bypasses type() on purpose, since its flush would skip the pause under test.
        page().searchDistr->eSearch->setText(u"петр"_qs);
        QCOMPARE(numbers().size(), 2);  // not yet
        // Runs the event loop until the delayed search has been applied, or fails when the retry
        // time runs out.
        QTRY_COMPARE(numbers(), QStringList{u"B"_qs});
    }

    void titleClickSortsKeepingTheCurrentRow() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1), .lname = u"Вязов"_qs});
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1), .lname = u"Антонов"_qs});
        insertIpra(*db_, {.prgnum = u"C"_qs, .prgdt = QDate(2023, 3, 1), .lname = u"Борисов"_qs});
        openPage();
        QCOMPARE(numbers(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
        // Picks the last row, so that the sort has to carry the current record to another
        // position: C goes from row 2 to row 1.
        clickRow(2);
        QCOMPARE(current(), u"C"_qs);
        QHeaderView* h = page().dbgDistrIpra->horizontalHeader();
        const int lnameColumn = page().dbgDistrIpra->columnOf(u"lname"_qs);

        clickTitle(u"lname"_qs);
        // By surname the order is Антонов, Борисов, Вязов, which gives B, C, A.
        QCOMPARE(numbers(), (QStringList{u"B"_qs, u"C"_qs, u"A"_qs}));
        QCOMPARE(current(), u"C"_qs);
        QCOMPARE(page().lDistrIpraNum->text(), u"C"_qs);
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), lnameColumn);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);

        // A second click on the same title turns the order round.
        clickTitle(u"lname"_qs);
        QCOMPARE(numbers(), (QStringList{u"A"_qs, u"C"_qs, u"B"_qs}));
        QCOMPARE(current(), u"C"_qs);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        // C is the middle surname, so it is in row 1 in both directions; the grid's own current
        // index has to agree with the query.
        QCOMPARE(page().dbgDistrIpra->currentIndex().row(), 1);
    }

    void workListNarrowsTheListAndShowsCounts() {
        // Set before the page opens, because it decides which end dates count as expiring: 20 days
        // ahead is inside the period, 400 days is not.
        alertPeriod = 3;
        insertIpra(*db_, {.prgnum = u"soon"_qs, .enddt = fromToday(20)});
        insertIpra(*db_, {.prgnum = u"late"_qs, .enddt = fromToday(-20)});
        insertIpra(*db_, {.prgnum = u"far"_qs, .enddt = fromToday(400)});
        openPage();
        WorkListBar* w = page().workDistr;
        // The counts come after the list, so these checks wait for them.
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::Expiring)]->text(), u"Срок истекает (1)"_qs);
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::Overdue)]->text(), u"Просрочено (1)"_qs);
        // All three count as not started, whatever their end dates: one IPRA can be in two work
        // lists at once.
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::NotStarted)]->text(), u"Не начато (3)"_qs);
        QTest::mouseClick(w->bWorkList[size_t(WorkList::Overdue)], Qt::LeftButton);
        QCOMPARE(numbers(), QStringList{u"late"_qs});
        QCOMPARE(page().lDistrIpraNum->text(), u"late"_qs);
        // The counts stay those of the whole filter.
        QTRY_COMPARE(w->bWorkList[size_t(WorkList::NotStarted)]->text(), u"Не начато (3)"_qs);
        // A second click on the pressed button lets go of the work list and brings back the whole
        // filter.
        QTest::mouseClick(w->bWorkList[size_t(WorkList::Overdue)], Qt::LeftButton);
        QCOMPARE(numbers().size(), 3);
    }

    // The list is shown before its counts are read; until they are, the buttons say that
    // they are coming rather than show the counts of the list before, and a newer list's
    // counts replace those asked for by an older one.
    void countsFollowTheListShown() {
        alertPeriod = 3;
        insertIpra(*db_, {.prgnum = u"soon1"_qs, .enddt = fromToday(20)});
        insertIpra(*db_, {.prgnum = u"late2"_qs, .enddt = fromToday(-20)});
        openPage();
        WorkListBar* w = page().workDistr;
        QPushButton* expiring = w->bWorkList[size_t(WorkList::Expiring)];
        QPushButton* overdue = w->bWorkList[size_t(WorkList::Overdue)];
        QTRY_COMPARE(expiring->text(), u"Срок истекает (1)"_qs);
        type(u"late2"_qs);
        QCOMPARE(numbers(), QStringList{u"late2"_qs});
        QCOMPARE(page().searchDistr->lFound->text(), u"Найдено: 1"_qs);
        // Compared without retrying: waiting would run the event loop, and the counts could arrive
        // and replace the ellipsis.
        QCOMPARE(expiring->text(), u"Срок истекает (…)"_qs);
        QCOMPARE(overdue->text(), u"Просрочено (…)"_qs);
        type(u"soon1"_qs);  // before the counts of «late2» were read
        QCOMPARE(numbers(), QStringList{u"soon1"_qs});
        // The counts of «late2» would read 0 expiring and 1 overdue, the opposite of what is
        // expected here, so a late answer to the older list cannot pass unnoticed.
        QTRY_COMPARE(expiring->text(), u"Срок истекает (1)"_qs);
        // Once one button has its number the other must have it too, hence no waiting.
        QCOMPARE(overdue->text(), u"Просрочено (0)"_qs);
        QVERIFY(!page().listDistr()->countsPending());
    }

    void otherIprasOfThePersonMoveTheList() {
        // Inserted with no SNILS of its own, as is «new», so the two belong to one person; «else»
        // has another SNILS and must stay out of the person's list.
        const int old = insertIpra(*db_, {.prgnum = u"old"_qs, .prgdt = QDate(2019, 1, 1)});
        insertIpra(*db_, {.prgnum = u"new"_qs, .prgdt = QDate(2023, 1, 1), .respMoId = 2});
        insertIpra(
            *db_,
            {.prgnum = u"else"_qs, .prgdt = QDate(2020, 1, 1), .snils = u"999-999-999 99"_qs});
        openPage();
        // Under the undistributed filter «old» of 2019 comes before «else» of 2020, so it is the
        // current one on opening.
        QCOMPARE(current(), u"old"_qs);
        QCOMPARE(page().dbgDistrIpra->rawValue(0, u"newer_ipra"_qs).toString(),
                 u"есть более новая ИПРА"_qs);
        QListWidget* others = page().otherDistr->lbOtherIpras;
        QCOMPARE(others->count(), 1);
        QVERIFY(others->item(0)->text().startsWith(u"№ new от 01.01.2023"_qs));
        // The newer one is distributed: the list shows all to move to it.
        QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                          others->visualItemRect(others->item(0)).center());
        QCOMPARE(current(), u"new"_qs);
        QCOMPARE(page().lDistrIpraNum->text(), u"new"_qs);
        // Button 0 is «Показать все»: the undistributed filter would not contain «new».
        QVERIFY(page().rgrpDistIpraItems->button(0)->isChecked());
        QCOMPARE(others->count(), 1);
        // The item carries the id of its IPRA, and the roles are now reversed: seen from «new»,
        // the other one is «old».
        QCOMPARE(others->item(0)->data(Qt::UserRole).toInt(), old);
    }
};

QTEST_MAIN(TestDistributeLists)
#include "test_distribute_lists.moc"
