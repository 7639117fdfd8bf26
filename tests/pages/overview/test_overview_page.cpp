// «Обзор» in the main window of a distributor: the rows it shows, a number that opens the
// list it counts, the sort by a column and the export.
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/distribute/distr_rows.h"
#include "pages/distribute/distribute_page.h"
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/work_list_bar.h"
#include "pages/overview/overview_page.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

// Runs one long scenario in which the steps build on each other: four IPRAs are inserted, the main
// window is opened on them, and the table's figures are checked before it is clicked. Each click
// on a number is judged by what it leaves on the distribution page and in the dataset of the
// shared data module. The sort in between moves the rows, so a row is found again by its name
// before each later click. The database and the data module live for the whole run.
class TestOverviewPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after the database, so it is destroyed before it even when the cleanup slot does
    // not run.
    std::unique_ptr<Tdm> dm_;

    // A caption may be broken over two lines, so a line break counts as a space here; the
    // replacement works on a copy of the text and leaves the header as it is.
    static int columnOf(const QTableWidget* t, const QString& title) {
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c)->text().replace(u'\n', u' ') == title)
                return c;
        return -1;
    }
    // The index holds only until the next sort.
    static int rowOf(const QTableWidget* t, const QString& name) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == name)
                return r;
        return -1;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void aNumberOpensTheListItCounts() {
        // The counts below are exact, so no IPRA from elsewhere may be left in the tables.
        clearIpras(*db_);
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1), .respMoId = 2});
        const int b =
            insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1), .respMoId = 2});
        // This event is what puts B under «Ожидает проверки»; A, of the same organisation, has
        // none.
        insertEvent(*db_, b, 2);
        insertIpra(*db_, {.prgnum = u"C"_qs, .prgdt = QDate(2023, 3, 1), .respMoId = 3});
        // With no responsible organisation D falls into the row «Не распределены», which with
        // organisations 2 and 3 makes the three rows expected.
        insertIpra(*db_, {.prgnum = u"D"_qs, .prgdt = QDate(2023, 4, 1)});
        signIn(5);  // a distributor of the regional hospital
        DialogScript script;
        TfMain w;
        w.resize(1366, 700);
        w.show();
        // The clicks below aim at positions on the screen, which need a window that is shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        OverviewPage& page = *w.tsOverview;
        QVERIFY(w.pcMain->isTabVisible(w.pcMain->indexOf(&page)));
        w.pcMain->setCurrentWidget(&page);
        QTableWidget* t = page.twOverview;
        QCOMPARE(t->rowCount(), 3);
        // Taken from the database and trimmed, because the row is looked up by its exact text.
        const QString gb1 =
            db_->scalar(u"select name from rhb_exc where id=2"_qs).toString().trimmed();
        const int undistributed = rowOf(t, u"Не распределены"_qs);
        const int hospital = rowOf(t, gb1);
        QVERIFY(undistributed >= 0 && hospital >= 0);
        const int ipras = columnOf(t, u"ИПРА"_qs);
        const int awaiting = columnOf(t, u"Ожидает проверки"_qs);
        const int notStarted = columnOf(t, u"Не начато"_qs);
        QCOMPARE(t->item(hospital, ipras)->data(Qt::DisplayRole).toInt(), 2);
        QCOMPARE(t->item(hospital, awaiting)->data(Qt::DisplayRole).toInt(), 1);
        QCOMPARE(t->item(hospital, notStarted)->data(Qt::DisplayRole).toInt(), 1);
        QCOMPARE(t->item(undistributed, ipras)->data(Qt::DisplayRole).toInt(), 1);

        // Sorted by a click on «ИПРА», twice: the most first.
        QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(t->horizontalHeader()->sectionViewportPosition(ipras) + 5, 5));
        QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(t->horizontalHeader()->sectionViewportPosition(ipras) + 5, 5));
        // The totals are 2, 1 and 1: the most first gives 2 >= 1, while the opposite order would
        // give 1 >= 2 and fail.
        const int first = t->item(0, ipras)->data(Qt::DisplayRole).toInt();
        const int last = t->item(t->rowCount() - 1, ipras)->data(Qt::DisplayRole).toInt();
        QVERIFY2(first >= last, qPrintable(u"%1 %2"_qs.arg(first).arg(last)));

        // «Ожидает проверки» of the hospital: its one IPRA that waits, on the distribution page.
        const int row = rowOf(t, gb1);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualItemRect(t->item(row, awaiting)).center());
        DistributePage& d = *w.tsDistribute;
        QCOMPARE(w.pcMain->currentWidget(), &d);
        // One record of the hospital's two: the list is narrowed by the column clicked as well as
        // by the organisation.
        QCOMPARE(dm_->adoqDistrIpra.recordCount(), 1);
        QCOMPARE(d.dbgDistrIpra->model()->index(0, 0).data().toString(), u"B"_qs);
        QCOMPARE(d.workDistr->cbWorkOrg->currentData().toInt(), 2);
        QVERIFY(d.workDistr->current() == WorkList::AwaitingReview);
        // Retried, since the focus may arrive only after events have been processed.
        QTRY_VERIFY(d.dbgDistrIpra->hasFocus());

        // The undistributed, all of them.
        w.pcMain->setCurrentWidget(&page);
        const int u = rowOf(t, u"Не распределены"_qs);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualItemRect(t->item(u, ipras)).center());
        QCOMPARE(w.pcMain->currentWidget(), &d);
        // The count is 1 as it was after the first click, so it is the number D that proves the
        // list was read anew.
        QCOMPARE(dm_->adoqDistrIpra.recordCount(), 1);
        QCOMPARE(d.dbgDistrIpra->model()->index(0, 0).data().toString(), u"D"_qs);
        QVERIFY(d.rgrpDistIpraItems->button(1)->isChecked());
        // The work list set by the earlier click must be dropped, or it would go on narrowing this
        // one.
        QVERIFY(!d.workDistr->current());

        // The export writes what the table shows.
        w.pcMain->setCurrentWidget(&page);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"обзор.csv"_qs);
        // The answer is given before the click, because the export asks for the file while the
        // click is still being handled.
        script.chooseSaveFile(file);
        QTest::mouseClick(page.bOverviewExport, Qt::LeftButton);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(gb1) && text.contains(u"Не распределены"_qs), qPrintable(text));
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList());
    }
};

QTEST_MAIN(TestOverviewPage)
#include "test_overview_page.moc"
