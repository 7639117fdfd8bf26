/*
 * Runs inserts on a real PostgreSQL database inside transactions that defer their commands, and
 * checks when the rows arrive and where an error comes out. One test reads awkward texts back
 * through a query in the same transaction; the other sends a duplicate key and expects the next
 * query or the commit to throw. Both write through dm_ and count through db_, whose separate
 * session sees committed rows alone. The table is emptied and the data module rebuilt before each
 * run.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"

#include <QDate>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Commands of a transaction that defers them travel with the statement after them: the
// rows are the same, the transaction is still one, and a failing command fails the
// statement that carries it.
class TestDeferredCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Commands and queries are made on its conPg, so a test that calls connect must do so before
    // it makes them.
    std::unique_ptr<Tdm> dm_;

    // Appends extra to the data source as it stands, so extra has to bring its own leading
    // semicolon, as in ;Protocol=7.4-1. The old data module is gone before the new one is made.
    void connect(const QString& extra = {}) {
        dm_.reset();
        ConnectionSettings settings = db_->settings();
        settings.dataSource += extra;
        dm_ = std::make_unique<Tdm>(settings);
    }
    // The pattern also takes in the aborted form of the state, so a transaction that failed but
    // was not rolled back is counted too.
    int idleInTransaction() {
        return db_
            ->scalar(
                u"select count(*) from pg_stat_activity where datname = "
                "current_database() and state like 'idle in transaction%'"_qs)
            .toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        // PostgreSQL names the unique constraint after table and column, d_k_key, and the failure
        // test looks for that name in the error.
        db_->exec(u"create table d(k int unique, s text, day date, b boolean, n text)"_qs);
    }
    void init() {
        db_->exec(u"delete from d"_qs);
        connect();
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void rowsAreStoredAsSentOneTransaction() {
        // Texts the driver writes into the statement it sends: each must come back as it was.
        const QStringList texts{u"O'Brien; DROP TABLE d; --"_qs, u"\\ back\\slash \\'"_qs,
                                u"? $1 :k /* ?"_qs, u"ООО \"Ромашка\" 😀"_qs, u""_qs};
        Command ins(dm_->conPg, u"ins"_qs,
                    u"insert into d(k, s, day, b, n) values (:k, :s, :day, :b, :n);"_qs);
        Query find(dm_->conPg, u"find"_qs, u"select * from d where k=:k"_qs);
        for (int round = 0; round < 3; ++round) {  // new joined texts, then the same again
            db_->exec(u"delete from d"_qs);
            Transaction transaction(dm_->conPg, Transaction::Commands::DeferCommands);
            for (int i = 0; i < texts.size(); ++i) {
                ins.setInteger(u"k"_qs, i);
                ins.setText(u"s"_qs, texts[i]);
                ins.setDate(u"day"_qs, i % 2 ? QDate(1, 1, 1) : QDate(2020, 2, 29));
                ins.setBoolean(u"b"_qs, i % 2);
                ins.setNull(u"n"_qs);
                // The insert has not run yet, so there is no row count to return.
                QCOMPARE(ins.execute(), Command::kNotYetKnown);
                if (i % 2)
                    continue;  // two commands before the next query
                // With five texts the query at i = 0 carries one insert, and those at i = 2 and i
                // = 4 carry two each.
                find.setInteger(u"k"_qs, i);
                find.close();
                find.open();
                QCOMPARE(find.recordCount(), 1);
                QCOMPARE(find[u"s"_qs].asString(), texts[i]);
                QCOMPARE(db_->count(u"d"_qs), 0);  // seen by nobody else before the commit
            }
            transaction.commit();
            QCOMPARE(db_->count(u"d"_qs), int(texts.size()));
        }
        for (int i = 0; i < texts.size(); ++i) {
            find.setInteger(u"k"_qs, i);
            find.close();
            find.open();
            QCOMPARE(find[u"s"_qs].asString(), texts[i]);
            QCOMPARE(find[u"day"_qs].asDate(), i % 2 ? QDate(1, 1, 1) : QDate(2020, 2, 29));
            QCOMPARE(find[u"b"_qs].asBoolean(), bool(i % 2));
            QVERIFY(find[u"n"_qs].isNull());
        }
        ins.setInteger(u"k"_qs, 100);  // outside the transaction: at once, with its count
        QCOMPARE(ins.execute(), 1);
        QCOMPARE(db_->count(u"d"_qs), int(texts.size()) + 1);
    }

    void failingCommandFailsItsCarrier_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("carriedByCommit");
        for (const char* level : {"0", "1", "2"}) {
            QTest::addRow("carried by a query, level %s", level)
                << QString::fromLatin1(level) << false;
            QTest::addRow("carried by the commit, level %s", level)
                << QString::fromLatin1(level) << true;
        }
    }
    void failingCommandFailsItsCarrier() {
        QFETCH(QString, level);
        QFETCH(bool, carriedByCommit);
        connect(u";Protocol=7.4-"_qs + level);
        Command ins(dm_->conPg, u"ins"_qs, u"insert into d(k) values (:k)"_qs);
        Query find(dm_->conPg, u"find"_qs, u"select * from d where k=:k"_qs);
        for (int round = 0; round < 2; ++round) {
            try {
                // Declared inside the try block, so an exception destroys the transaction before
                // the handler runs; the counts after it then see what its destructor left behind.
                Transaction transaction(dm_->conPg, Transaction::Commands::DeferCommands);
                ins.setInteger(u"k"_qs, 1);
                ins.execute();
                find.setInteger(u"k"_qs, 1);
                find.close();
                find.open();  // carries the first insert: fine
                QCOMPARE(find.recordCount(), 1);
                ins.execute();  // the same key again: refused by the server, later
                if (!carriedByCommit) {
                    find.close();
                    find.open();
                }
                transaction.commit();
                QFAIL("the duplicate was not reported");
            } catch (const DbError& e) {
                QVERIFY2(e.text().contains(u"d_k_key"_qs), qPrintable(e.text()));
            }
            // The first insert had succeeded, yet it must vanish with the failed one; otherwise
            // the next round would trip over key 1 at its first insert.
            QCOMPARE(db_->count(u"d"_qs), 0);
            QCOMPARE(idleInTransaction(), 0);
        }
        // After two failed rounds the same connection and the same command must still store a row.
        Transaction transaction(dm_->conPg, Transaction::Commands::DeferCommands);
        ins.setInteger(u"k"_qs, 2);
        ins.execute();
        transaction.commit();
        QCOMPARE(db_->count(u"d"_qs), 1);
    }
};

QTEST_GUILESS_MAIN(TestDeferredCommands)
#include "test_deferred_commands.moc"
