// The search of the list pages against the real server: each matching rule,
// and typed text that must stay text.
#include "data/dm.h"
#include "harness/test_database.h"
#include "lists/ipra_list_sql.h"
#include "lists/ipra_search.h"
#include "records/ipra_states.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Runs the search of the IPRA lists against a database of four fixed rows and checks which rows
// come back and in what order. The rows are inserted once, before the first test, and the tests
// only read them, so a changed row can alter results expected anywhere below. A text goes through
// IpraListSql into the shared query of dm_, and the rows read are cut down to four-letter tags
// that compare as plain lists. The last test runs no query and looks only at the SQL built.
class TestIpraSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Works on the database of db_, so it is declared after it and goes first, both here and in
    // cleanupTestCase.
    std::unique_ptr<Tdm> dm_;

    // The tags (mseid prefixes) of the IPRAs the search finds, in tag order.
    QStringList found(const QString& text) {
        IpraListSql list;
        list.setSearch(text);
        // The second field asks for descending order, so false sorts the tags upwards: expected
        // lists can be written aaaa to dddd whatever order the rows were inserted in.
        list.setSort({u"mseid"_qs, false});
        return tags(list);
    }

    // The tags of the rows the list reads, in its order.
    QStringList tags(const IpraListSql& list) {
        Query& q = dm_->adoqTmp;
        list.applyTo(q);
        const CloseOnExit closer(q);
        q.open();
        QStringList tags;
        for (q.first(); !q.eof(); q.next())
            tags << q[u"mseid"_qs].asString().left(4);
        return tags;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        // Each row carries one difficulty: an SNILS with dashes, without them or empty, names in
        // mixed case and with ё, and in cccc the signs that LIKE and SQL treat specially. The raw
        // string passes the backslash on untouched, and the doubled quote is stored as one. The
        // k_ipra_mo rows name no resp_mo_id, which theStateInWords relies on.
        db_->exec(
            uR"(
insert into prg (snils, lname, fname, sname, bdate, prgnum, prgdt, docnum, mseid) values
 ('123-456-789 01', 'Иванов', 'Иван', 'Иванович', '1950-01-01', '100.44.44/2020/7',
  '2020-01-10', '555.44.44/2020', 'aaaa1111-0000-0000-0000-000000000001'),
 ('98765432100', 'Ёлкин', 'Пётр', 'Семёнович', '1960-02-02', '200.44.44/2021/8',
  '2021-01-10', '600.44.44/2021', 'bbbb2222-0000-0000-0000-000000000002'),
 ('', 'ИВАНОВА', 'Ирина', 'Петровна', '1970-03-03', '50%_a\b', '2022-01-10',
  'O''Brien 1', 'cccc3333-0000-0000-0000-000000000003'),
 ('111-222-333 44', 'семёнов', 'артём', 'ильич', '1980-04-04', '300.44.44/2022/9',
  '2022-02-10', '700.44.44/2022', 'dddd4444-0000-0000-0000-000000000004');
insert into k_ipra_mo (prgid, send_mo, enddt) select id, 'ГБ', '2030-01-01' from prg;
)"_qs);
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void finds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        const QStringList all{u"aaaa"_qs, u"bbbb"_qs, u"cccc"_qs, u"dddd"_qs};
        // Blanks alone put no condition on the list, so all four rows come.
        QTest::newRow("nothing typed") << u"  "_qs << all;
        QTest::newRow("SNILS digits alone") << u"12345678901"_qs << QStringList{u"aaaa"_qs};
        QTest::newRow("SNILS as written") << u"123-456-789 01"_qs << QStringList{u"aaaa"_qs};
        // Only the digits count: 1234567 begins 12345678901, whatever stands between them.
        QTest::newRow("SNILS start, other punctuation")
            << u"123 456.7"_qs << QStringList{u"aaaa"_qs};
        QTest::newRow("SNILS typed with dashes, stored without")
            << u"987-654-321 00"_qs << QStringList{u"bbbb"_qs};
        // These digits are the tail of aaaa's 12345678901, but an SNILS is matched from its first
        // digit.
        QTest::newRow("SNILS digits from the middle") << u"45678901"_qs << QStringList{};
        QTest::newRow("surname prefix, any case")
            << u"иВаНоВ"_qs << QStringList{u"aaaa"_qs, u"cccc"_qs};
        QTest::newRow("surname and first letter")
            << u"иванов и"_qs << QStringList{u"aaaa"_qs, u"cccc"_qs};
        // One letter more than the case above: Иван still fits, Ирина no longer does.
        QTest::newRow("surname and name prefix") << u"ИВАНОВ Ив"_qs << QStringList{u"aaaa"_qs};
        QTest::newRow("all three names") << u"иванова ирина петр"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("е finds ё") << u"елкин"_qs << QStringList{u"bbbb"_qs};
        QTest::newRow("Ё finds ё") << u"ЁЛКИН ПЁТР"_qs << QStringList{u"bbbb"_qs};
        QTest::newRow("ё finds е") << u"ёлкин петр семёнович"_qs << QStringList{u"bbbb"_qs};
        QTest::newRow("lower-case surname stored")
            << u"Семенов Артем"_qs << QStringList{u"dddd"_qs};
        QTest::newRow("a name is matched from its start only") << u"ванов"_qs << QStringList{};
        QTest::newRow("names in their order only") << u"иван иванов"_qs << QStringList{};
        QTest::newRow("IPRA number prefix") << u"200.44"_qs << QStringList{u"bbbb"_qs};
        QTest::newRow("IPRA number inside") << u"44/2022/9"_qs << QStringList{u"dddd"_qs};
        QTest::newRow("protocol number inside") << u"55.44.44/20"_qs << QStringList{u"aaaa"_qs};
        // In aaaa, bbbb and dddd both prgnum and docnum contain this text, yet each row must come
        // once.
        QTest::newRow("both numbers share a text")
            << u".44.44/202"_qs << QStringList{u"aaaa"_qs, u"bbbb"_qs, u"dddd"_qs};
        QTest::newRow("Id prefix, any case") << u"BBBB2222"_qs << QStringList{u"bbbb"_qs};
        QTest::newRow("whole Id") << u"dddd4444-0000-0000-0000-000000000004"_qs
                                  << QStringList{u"dddd"_qs};
        // As a wildcard it would find all four rows; as text it is only in cccc's 50%_a\b.
        QTest::newRow("percent is a percent") << u"%"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("underscore is an underscore") << u"_"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("backslash is a backslash") << u"\\"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("signs in a row") << u"0%_a\\b"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("quote is a quote") << u"'"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("quote inside a number") << u"O'Brien 1"_qs << QStringList{u"cccc"_qs};
        QTest::newRow("SQL text") << u"'; delete from prg; --"_qs << QStringList{};
        QTest::newRow("SQL text with a condition") << u"x' or '1'='1"_qs << QStringList{};
        // Taken as a wildcard, the percent would find Иванов and ИВАНОВА.
        QTest::newRow("LIKE wildcards around a name") << u"%ванов"_qs << QStringList{};
    }
    void finds() {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(found(text), tags);
        // Counted after every text, so a typed delete that reached the server as SQL would show
        // here and not only as odd results in later cases.
        QCOMPARE(db_->count(u"prg"_qs), 4);
    }

    // The search narrows the page's own selection rather than replacing it.
    void composesWithThePagesOwnSelection() {
        IpraListSql list;
        // The date alone leaves cccc and dddd, the search alone aaaa and cccc. Only cccc meets
        // both, so a search that dropped the page's condition or its bound from_day would not give
        // the single row checked below.
        list.setOwn({u"prgdt >= :from_day"_qs, {{u"from_day"_qs, QDate(2022, 1, 1)}}}, u"prgdt"_qs);
        list.setSearch(u"иванов"_qs);
        Query& q = dm_->adoqTmp;
        list.applyTo(q);
        // A failing QCOMPARE returns from the test at once, so the closing is tied to the scope
        // and not written after the checks; the other tests use the same query.
        const CloseOnExit closer(q);
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q[u"lname"_qs].asString(), u"ИВАНОВА"_qs);
    }

    // Under a search the rows come in the list's order, whichever it is, as the same rows
    // come without one.
    void aSearchKeepsTheOrder_data() {
        QTest::addColumn<QString>("order");   // the page's
        QTest::addColumn<QString>("sorted");  // a clicked column, descending
        QTest::newRow("the page's order") << u"prgdt desc"_qs << QString();
        QTest::newRow("the page's order ascending") << u"prgdt"_qs << QString();
        QTest::newRow("a clicked column") << u"prgdt"_qs << u"lname"_qs;
        // All rows have the same enddt, so this sort is nothing but ties: the two lists agree only
        // if they break ties alike.
        QTest::newRow("a column of the organisation row") << u"prgdt"_qs << u"enddt"_qs;
        QTest::newRow("a column in words") << u"prgdt"_qs << u"state_text"_qs;
        QTest::newRow("an order of no plain columns") << u"lower(lname)"_qs << QString();
    }
    void aSearchKeepsTheOrder() {
        QFETCH(QString, order);
        QFETCH(QString, sorted);
        // Both lists get the same order and select the same rows, one through the search and the
        // other through a condition written out by hand, so any difference between them comes from
        // the search.
        IpraListSql searched, narrowed;
        for (IpraListSql* l : {&searched, &narrowed}) {
            l->setOwn({}, order);
            if (!sorted.isEmpty())
                l->setSort({sorted, true});
        }
        searched.setSearch(u".44.44/202"_qs);
        narrowed.setNarrowing({u"prgnum like '%.44.44/202%' or docnum like '%.44.44/202%'"_qs, {}});
        const QStringList rows = tags(searched);
        // Two empty lists would also be equal, so first make sure that aaaa, bbbb and dddd were
        // found.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows, tags(narrowed));
    }

    // «Состояние» in words: an IPRA nobody is responsible for yet says so, the others their
    // state, in the words of the one table of states.
    void theStateInWords() {
        IpraListSql list;
        list.setOwn({}, u"prgdt"_qs);
        Query& q = dm_->adoqTmp;
        list.applyTo(q);
        const CloseOnExit closer(q);
        q.open();
        int undistributed = 0;
        for (q.first(); !q.eof(); q.next()) {
            const bool none = q[u"resp_mo_id"_qs].isNull();
            // The bool adds 1 for each row without a responsible organisation. The check after the
            // loop needs at least one, or the wording for such rows would go untested.
            undistributed += none;
            QCOMPARE(q[u"state_text"_qs].asString(),
                     none ? u"Не распределена"_qs : IpraStateName(q[u"state"_qs].asInteger()));
        }
        QVERIFY(undistributed > 0);
    }

    void onlyKnownColumnsSort() {
        IpraListSql list;
        list.setOwn({}, u"prgdt"_qs);
        // A name that is not a known column leaves the page's own order in force and never gets
        // into the SQL. A known one replaces that order, and id closes both so that equal rows
        // keep a fixed place.
        list.setSort({u"lname; drop table prg"_qs, true});
        QVERIFY(list.sql().endsWith(u" order by prgdt, id"_qs));
        list.setSort({u"lname"_qs, true});
        QVERIFY(list.sql().endsWith(u" order by lname desc, id"_qs));
    }
};

QTEST_GUILESS_MAIN(TestIpraSearch)
#include "test_ipra_search.moc"
