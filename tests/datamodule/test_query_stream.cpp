// A query read in screens on a real server: the first rows at open, the rest behind them
// from the event loop; locating, bookmarks, walking and the row count see every row, also
// while the rest are still being read, and a grid's model follows the rows as they come.
#include "data/data_source.h"
#include "data/dm.h"
#include "harness/test_database.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

constexpr int kRows = 25300;  // more than two steps behind the first screen
constexpr int kFirst = 100;

}  // namespace

class TestQueryStream : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<Query> q_;

    void openStreamed() {
        q_->close();
        q_->setInteger(u"last"_qs, kRows);
        q_->open();
        QVERIFY(q_->fetching());
        QCOMPARE(q_->recordCount(), kFirst);
    }
    void waitForTheRest() {
        QTRY_VERIFY_WITH_TIMEOUT(!q_->fetching(), 30000);
        QCOMPARE(q_->recordCount(), kRows);
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        q_ = std::make_unique<Query>(
            dm_->conPg, u"adoqStream"_qs,
            u"select g as id, 'строка ' || g as name from generate_series(1, :last) g order by g"_qs);
        q_->setFirstRows(kFirst);
    }
    void cleanupTestCase() {
        q_.reset();
        dm_.reset();
        db_.reset();
    }

    void theRestArrivesBehindTheFirstScreen() {
        DataSource source(*q_);
        openStreamed();
        QCOMPARE(source.rowCount(), kFirst);
        q_->moveTo(42);
        QSignalSpy appended(q_.get(), &Query::rowsAppended);
        QSignalSpy finished(q_.get(), &Query::fetchFinished);
        QSignalSpy resets(&source, &QAbstractItemModel::modelReset);
        waitForTheRest();
        QVERIFY(appended.count() >= 1);  // steps read while the window was busy come as one
        QCOMPARE(finished.count(), 1);
        QCOMPARE(source.rowCount(), kRows);
        QCOMPARE(resets.count(), 0);  // appended, not shown anew: the view keeps its place
        QCOMPARE(q_->currentRow(), 42);
        QCOMPARE(source.data(source.index(kRows - 1, 1)).toString(), u"строка %1"_qs.arg(kRows));
    }

    void locateReadsTheRowsNotYetThere() {
        openStreamed();
        QVERIFY(q_->locate(u"id"_qs, kRows - 7));
        QCOMPARE(q_->currentRow(), kRows - 8);
        QCOMPARE(q_->recordCount(), kRows);
        QVERIFY(!q_->fetching());
        openStreamed();
        QVERIFY(!q_->locate(u"id"_qs, kRows + 1));
        QCOMPARE(q_->recordCount(), kRows);
    }

    void aBookmarkBeyondTheFirstScreenIsReached() {
        openStreamed();
        q_->gotoBookmark(4000);
        QCOMPARE(q_->currentRow(), 4000);
        QCOMPARE(q_->field(u"id"_qs).asInteger(), 4001);
        QCOMPARE(q_->recordCount(), kRows);
    }

    void walkingToTheEndSeesEveryRow() {
        openStreamed();
        int seen = 0, lastId = 0;
        for (q_->first(); !q_->eof(); q_->next()) {
            ++seen;
            lastId = q_->field(u"id"_qs).asInteger();
        }
        QCOMPARE(seen, kRows);
        QCOMPARE(lastId, kRows);
    }

    void aFilterSeesEveryRow() {
        openStreamed();
        q_->setFilter(u"id>5000"_qs);
        q_->setFiltered(true);
        QCOMPARE(q_->recordCount(), kRows - 5000);
        q_->setFiltered(false);
        q_->setFilter(QString());
    }

    // Closed while reading, the list opens again at once; the main connection is free all
    // along and what it writes meanwhile is in the next read.
    void closingWhileReadingEndsTheRead() {
        db_->exec(u"create table stream_probe (n integer)"_qs);
        openStreamed();
        dm_->conPg.ensureOpen();
        dm_->conPg.run(u"insert into stream_probe values (1)"_qs);
        q_->close();
        QVERIFY(!q_->fetching());
        q_->setSql(
            u"select g as id, (select count(*) from stream_probe) as name from "
            "generate_series(1, :last) g order by g"_qs);
        openStreamed();
        QCOMPARE(q_->field(u"name"_qs).asInteger(), 1);
        waitForTheRest();
    }

    // The first screen and the rest come from two cursors of one snapshot: whatever another
    // connection writes meanwhile, and however many rows tie on the list's own key, every row
    // of the list at its opening is there once, in its order, and no other.
    void theRestContinuesTheFirstScreenExactly() {
        db_->exec(
            u"create table stream_rows (id integer primary key, k integer not null); "
            "create index on stream_rows (k); insert into stream_rows select g, g % 7 from "
            "generate_series(1, 5300) g; analyze stream_rows"_qs);
        Query rows(dm_->conPg, u"adoqRows"_qs, u"select id, k from stream_rows order by k, id"_qs);
        rows.setFirstRows(kFirst);
        for (int round = 0; round < 2; ++round) {
            rows.close();
            rows.open();
            QVERIFY(rows.fetching());
            // Rows of the first screen go, rows that would sort into it come: neither is seen.
            db_->exec(
                u"delete from stream_rows where id in (select id from stream_rows order by "
                "k, id limit 20); insert into stream_rows select 100000 + g + %1, 0 from "
                "generate_series(1, 50) g"_qs.arg(round * 1000));
            const int expected = round == 0 ? 5300 : 5300 - 20 + 50;
            QTRY_VERIFY_WITH_TIMEOUT(!rows.fetching(), 30000);
            QCOMPARE(rows.recordCount(), expected);
            QSet<int> seen;
            std::pair<int, int> before{-1, -1};
            for (int r = 0; r < rows.recordCount(); ++r) {
                const std::pair<int, int> key{rows.valueAt(r, 1).toInt(),
                                              rows.valueAt(r, 0).toInt()};
                QVERIFY2(key > before, qPrintable(u"row %1 out of order"_qs.arg(r)));
                seen.insert(key.second);
                before = key;
            }
            QCOMPARE(seen.size(), expected);
        }
    }

    // Opened again while the rest of an earlier read is still coming: only the new list's
    // rows arrive, and the earlier read ends on its own.
    void reopenedWhileReadingTakesOnlyTheNewRows() {
        Query q(dm_->conPg, u"adoqAgain"_qs,
                u"select g as id from generate_series(1, :last) g order by g"_qs);
        q.setFirstRows(kFirst);
        for (int i = 0; i < 3; ++i) {
            q.close();
            q.setInteger(u"last"_qs, kRows + i);
            q.open();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!q.fetching(), 30000);
        QCOMPARE(q.recordCount(), kRows + 2);
        for (int r = 0; r < q.recordCount(); ++r)
            QCOMPARE(q.valueAt(r, 0).toInt(), r + 1);
    }

    // Closed while the server still works the rest out, the list stops it there too: no
    // statement runs on for nobody beside the reads that follow.
    void closingStopsTheRestOnTheServer() {
        Query slow(dm_->conPg, u"adoqSlow"_qs,
                   u"select g as id, (case when g > 150 then pg_sleep(0.05) end) is null as slept "
                   "from generate_series(1, 1000) g"_qs);
        slow.setFirstRows(kFirst);
        slow.open();
        QVERIFY(slow.fetching());
        const QString running =
            u"select count(*) from pg_stat_activity where state = 'active' and query like "
            "'%korvel_rest%' and pid <> pg_backend_pid()"_qs;
        QTRY_COMPARE_WITH_TIMEOUT(db_->scalar(running).toInt(), 1, 10000);
        slow.close();
        QTRY_COMPARE_WITH_TIMEOUT(db_->scalar(running).toInt(), 0, 5000);
    }

    // A failure of the rest is reported once, and the rows read before it stay.
    void aFailureOfTheRestKeepsTheFirstScreen() {
        Query failing(
            dm_->conPg, u"adoqFailing"_qs,
            u"select g as id, 1 / (%1 - g) as x from generate_series(1, %1) g"_qs.arg(kRows));
        failing.setFirstRows(kFirst);
        QSignalSpy failed(&failing, &Query::fetchFailed);
        failing.open();
        QCOMPARE(failing.recordCount(), kFirst);
        QTRY_VERIFY_WITH_TIMEOUT(!failing.fetching(), 30000);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(failing.recordCount() >= kFirst);
    }

    // Inside a transaction a list must see what the transaction wrote: it is read whole.
    void insideATransactionTheListIsReadWhole() {
        Transaction t(dm_->conPg);
        dm_->conPg.run(u"insert into stream_probe values (2)"_qs);
        q_->close();
        q_->open();
        QVERIFY(!q_->fetching());
        QCOMPARE(q_->recordCount(), kRows);
        QCOMPARE(q_->field(u"name"_qs).asInteger(), 2);
        q_->close();
    }
};

QTEST_GUILESS_MAIN(TestQueryStream)
#include "test_query_stream.moc"
