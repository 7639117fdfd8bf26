// Reading a result in blocks gives what the ordinary fetch gives, value for
// value, on a real PostgreSQL through psqlODBC.
#include "data/bulk_fetch.h"
#include "data/dm.h"
#include "data/row_store.h"
#include "datamodule/same_value.h"
#include "harness/test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::describe;
using korvel::test::same;
using korvel::test::TestDatabase;

namespace {

// What a block read appends to a store of the result's columns, row by row.
bool blockRows(QSqlQuery& q, std::vector<QList<QVariant>>& rows) {
    // The store takes its column count from the result before the fetch. If fetchInBlocks refuses
    // the result, rows is left as it was, which leavesKindsItDoesNotReadToTheOrdinaryFetch checks.
    RowStore store;
    store.reset(q.record().count());
    if (!fetchInBlocks(q, store))
        return false;
    for (size_t r = 0; r < store.rowCount(); ++r) {
        QList<QVariant> row;
        for (int c = 0; c < store.columnCount(); ++c)
            row.append(store.value(r, c));
        rows.push_back(row);
    }
    return true;
}

// The reference to compare with: one value at a time through QSqlQuery. It begins with next(), so
// the query must be freshly executed and still stand before its first row.
std::vector<QList<QVariant>> ordinaryRows(QSqlQuery& q) {
    std::vector<QList<QVariant>> rows;
    while (q.next()) {
        QList<QVariant> row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The tests share the table kinds, filled once by initTestCase, and only read it. The switch set
// by setBlockFetchEnabled outlives a single test, so whoever turns it off must turn it on again.
class TestBlockFetch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed first and its connection does not outlast the test
    // database.
    std::unique_ptr<Tdm> dm_;

    // The sizes are compared before anything is indexed, so a short result is reported and not
    // read past its end. A failed check returns from this helper only; the calling test goes on.
    void compareRows(const std::vector<QList<QVariant>>& blocks,
                     const std::vector<QList<QVariant>>& ordinary) {
        QCOMPARE(blocks.size(), ordinary.size());
        for (size_t r = 0; r < blocks.size(); ++r) {
            QCOMPARE(blocks[r].size(), ordinary[r].size());
            for (qsizetype c = 0; c < blocks[r].size(); ++c)
                QVERIFY2(same(blocks[r][c], ordinary[r][c]),
                         qPrintable(u"row %1 column %2: %3 / %4"_qs.arg(r).arg(c).arg(
                             describe(blocks[r][c]), describe(ordinary[r][c]))));
        }
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        db_->exec(
            u"create table kinds(k int, i int, s smallint, b bigint, bo boolean, d date, "
            "ts timestamp, tz timestamptz, v varchar(30), c character(12), t text)"_qs);
        // Row 2 is NULL throughout but for its key, and rows 3 and 4 hold the limits of int. An
        // emoji is one character to PostgreSQL but two UTF-16 units, so row 4 can fill c with more
        // units than characters suggest. Row 5 fills v and c to their declared lengths and makes t
        // 400 * 16 = 6400 characters, or 6800 units. Row 6 puts byte order marks and carriage
        // returns inside texts.
        db_->exec(
            u"insert into kinds values "
            "(1, 42, -7, 123456789012, true, '2017-03-01', '2017-01-02 03:04:05.678', now(), "
            "'Иванов', 'ГП № 2', 'ОГБУЗ «Областная клиническая больница»'), "
            "(2, null, null, null, null, null, null, null, null, null, null), "
            "(3, -2147483648, 32767, -1, false, '0001-01-01', '1899-12-30 00:00:00', null, '', "
            "'', ''), "
            "(4, 2147483647, 0, 0, true, '1899-12-30', '2024-02-29 23:59:59.999', null, "
            "'ёЁ😀𝄞', '😀', 'строка с переводом\nи \"кавычками\" и ''апострофом'' 😀'), "
            "(5, 0, 1, 2, false, '2024-02-29', '0001-01-01 00:00:00', null, repeat('ж', 30), "
            "repeat('я', 12), repeat('Длинный текст 😀 ', 400)), "
            "(6, 1, 1, 1, true, '2000-01-01', '2000-01-01 00:00:00', null, U&'\\FEFFмет\\FEFFка', "
            "'a\r\nb', 'строка\rс возвратом каретки')"_qs);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void cleanupTestCase() {
        // Turns the switch on again even if queryBehavesTheSameBothWays left before its own reset.
        setBlockFetchEnabled(true);
        dm_.reset();
        db_.reset();
    }

    void readsWhatTheOrdinaryFetchReads_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("every kind, NULLs, limits") << u"select * from kinds order by k"_qs;
        // Every 97th row has a long text, 30 of the 3000 (97 to 2910), with 3097 to 5910 letters;
        // in the others the case has no else and gives NULL. Long values thus turn up in the
        // middle of runs of short rows.
        QTest::newRow("many blocks, long texts between")
            << u"select g, 'Строка ' || g as name, case when g % 97 = 0 then repeat('ё', 3000 + g) "
               "end as long, date '2000-01-01' + g as d, g % 3 = 0 as flag "
               "from generate_series(1, 3000) g"_qs;
        // A decoder may swallow a leading U+FEFF as a byte order mark, so it stands here alone,
        // doubled, at the end and before a long text. U+FFFE is the same mark with its bytes
        // swapped.
        QTest::newRow("byte order marks")
            << u"select U&'\\FEFF' as a, U&'\\FEFF\\FEFF' as b, U&'x\\FEFF' as c, "
               "U&'\\FEFF\\0441' || repeat('ы', 3000) as d, U&'\\FFFEab' as e, U&'\\FFFE' as f"_qs;
        // No rows is still a successful block read: blockRows must return true and leave the list
        // empty.
        QTest::newRow("no rows") << u"select * from kinds where k < 0"_qs;
        QTest::newRow("count") << u"select count(*) as n, max(v) as m from kinds"_qs;
    }
    void readsWhatTheOrdinaryFetchReads() {
        QFETCH(QString, sql);
        QSqlQuery q(dm_->conPg.database());
        q.setForwardOnly(true);
        QVERIFY(q.prepare(sql));
        QVERIFY(q.exec());
        std::vector<QList<QVariant>> blocks;
        QVERIFY(blockRows(q, blocks));
        // Releases the cursor but keeps the prepared statement, so the exec() below needs no
        // second prepare().
        q.finish();
        // The same statement runs again and reads the ordinary way.
        QVERIFY(q.exec());
        const std::vector<QList<QVariant>> ordinary = ordinaryRows(q);
        compareRows(blocks, ordinary);
    }

    void leavesKindsItDoesNotReadToTheOrdinaryFetch_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("numeric") << u"select 1.5::numeric as x"_qs;
        QTest::newRow("double") << u"select 2.5::float8 as x"_qs;
        QTest::newRow("uuid") << u"select gen_random_uuid() as x"_qs;
        QTest::newRow("bytea") << u"select 'x'::bytea as x"_qs;
        QTest::newRow("time") << u"select '12:00'::time as x"_qs;
    }
    void leavesKindsItDoesNotReadToTheOrdinaryFetch() {
        QFETCH(QString, sql);
        QSqlQuery q(dm_->conPg.database());
        q.setForwardOnly(true);
        // mid(7) cuts off "select ", so "select 1.5::numeric as x" runs as "select 1 as i,
        // 1.5::numeric as x". The unread kind comes second, so the refusal has to come from
        // looking at the columns beyond the first, before a row is taken.
        QVERIFY(q.exec(u"select 1 as i, "_qs + sql.mid(7)));
        std::vector<QList<QVariant>> rows;
        QVERIFY(!blockRows(q, rows));
        QVERIFY(rows.empty());
        QVERIFY(q.next());  // untouched: the ordinary fetch still has its row
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Through the data module: a query gives the same whichever way it reads.
    void queryBehavesTheSameBothWays() {
        Query q(dm_->conPg, u"adoqKinds"_qs, u"select * from kinds where k >= :k order by k"_qs);
        q.setInteger(u"k"_qs, 1);
        std::vector<QList<QVariant>> seen[2];
        for (const bool blocks : {true, false}) {
            // The switch is set before open(), and the query is closed in between because open()
            // on an open query keeps the old result.
            setBlockFetchEnabled(blocks);
            q.close();
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QList<QVariant> row;
                for (int c = 0; c < q.columnCount(); ++c)
                    row.append(q.valueAt(q.currentRow(), c));
                seen[blocks ? 0 : 1].push_back(row);
            }
        }
        // Back on before the checks below, which therefore look at rows read in blocks, k = 1 to 5
        // in turn.
        setBlockFetchEnabled(true);
        compareRows(seen[0], seen[1]);
        q.close();
        q.open();
        q.first();
        QCOMPARE(q[u"bo"_qs].value().typeId(), int(QMetaType::Bool));  // booleans as booleans
        QCOMPARE(q[u"d"_qs].asDay(), dayOfDate(QDate(2017, 3, 1)));
        q.next();
        // Through the query a NULL text is an invalid QVariant, while the empty text of row 3
        // below is valid and not null.
        QVERIFY(!q[u"v"_qs].value().isValid());  // a NULL text
        QVERIFY(q[u"d"_qs].isNull());
        q.next();
        QCOMPARE(q[u"d"_qs].asDay(), kEndless);
        QCOMPARE(q[u"v"_qs].asString(), QString(u""_qs));
        QVERIFY(!q[u"v"_qs].asString().isNull());
        q.next();
        QCOMPARE(q[u"d"_qs].asDay(), kNoDate);
        QCOMPARE(q[u"v"_qs].asString(), u"ёЁ😀𝄞"_qs);
        q.next();
        // Both sides count UTF-16 units: 17 for the phrase, 6800 for the whole text, so a cut at a
        // block's edge would show.
        QCOMPARE(q[u"t"_qs].asString().size(), 400 * QString(u"Длинный текст 😀 "_qs).size());
    }
};

QTEST_GUILESS_MAIN(TestBlockFetch)
#include "test_block_fetch.moc"
