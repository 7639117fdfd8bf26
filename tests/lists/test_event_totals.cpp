// The events' totals that the lists read (k_ipra_events) stay equal to the events
// themselves under every kind of write to k_evdt, and the IPRA state the lists show
// stays the one the events give; every IPRA has its row, whose end date and responsible
// organisation stay those of its k_ipra_mo row under every write there.
#include "harness/test_database.h"

#include <QProcess>
#include <QTest>
#include <memory>

using korvel::test::TestDatabase;

namespace {

// IPRAs 9301 to 9304 with a few events; 9305 without any; 9306 without its k_ipra_mo row.
const char* const kFixture = R"(
insert into rhb_exc (id, name) values (9501, 'Больница');
insert into prg (id, mseid, lname) values
    (9301, 't-9301', 'Первая'), (9302, 't-9302', 'Вторая'), (9303, 't-9303', 'Третья'),
    (9304, 't-9304', 'Четвёртая'), (9305, 't-9305', 'Пятая'), (9306, 't-9306', 'Шестая');
insert into k_ipra_mo (prgid, send_mo, enddt, resp_mo_id) values (9301, 'x', '2027-01-01', null),
    (9302, 'x', '2027-01-02', 9501), (9303, 'x', '2027-01-03', null), (9304, 'x', null, 9501),
    (9305, 'x', '2027-01-05', null);
insert into k_evdt (id, prgid, typeid, stypeid, name, state) values
    (9401, 9301, 2, 0, 'пишется', 0), (9402, 9301, 2, 0, 'отправлено', 2),
    (9403, 9302, 3, 0, 'принято', 3), (9404, 9302, 3, 0, 'принято', 3),
    (9405, 9303, 4, 0, 'возвращено', 1), (9406, 9304, 99, 0, 'отправлено', 2);
)";

// IPRAs whose totals differ from a count of their events (no row counts as zeros).
const char* const kWrongTotals = R"(
select count(*) from (
    select prgid, count(*) as events, count(*) filter (where state = 1) as returned,
           count(*) filter (where state = 2) as sent, count(*) filter (where state = 3) as accepted
    from k_evdt group by prgid) a
full join k_ipra_events t using (prgid)
where (coalesce(a.events, 0), coalesce(a.returned, 0), coalesce(a.sent, 0),
       coalesce(a.accepted, 0))
      is distinct from (t.events, t.returned, t.sent, t.accepted)
  and not (a.prgid is null and (t.events, t.returned, t.sent, t.accepted) = (0, 0, 0, 0))
)";

// IPRAs without their row, rows without their IPRA, and rows whose end date or
// organisation is not k_ipra_mo's.
const char* const kWrongPlaces = R"(
select count(*) from prg p
left join k_ipra_mo m on m.prgid = p.id
full join k_ipra_events t on t.prgid = p.id
where t.prgid is null or p.id is null
   or (t.enddt, t.resp_mo_id) is distinct from (m.enddt, m.resp_mo_id)
)";

// IPRAs whose listed state is not the one their events give, by the rule as written.
const char* const kWrongStates = R"(
select count(*) from kv_ipra_mo v
left join (select prgid, bool_or(state = 1) as any_returned, bool_or(state = 2) as any_sent,
                  bool_and(state is not distinct from 3) as all_accepted
           from k_evdt group by prgid) e on e.prgid = v.id
where v.state <> case when e.any_returned then 2 when e.any_sent then 3
                      when e.all_accepted then 4 else 1 end
   or v.events <> (select count(*) from k_evdt x where x.prgid = v.id)
   or v.events_sent <> (select count(*) from k_evdt x where x.prgid = v.id and x.state = 2)
)";

}  // namespace

// Each test, and each data row of one, starts from a new database filled with kFixture. The first
// test runs one write, asks a query of its own whether the write took effect, and then runs the
// audit queries, which recount from k_evdt, prg and k_ipra_mo and return how many IPRAs disagree,
// so 0 means agreement. The second test spoils the kept rows behind the triggers' back and expects
// the schema script to repair them.
class TestEventTotals : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;

    // For the audit queries above: each is a single select count(*), so there is one row with one
    // number to convert.
    int scalar(const char* sql) { return db_->scalar(QString::fromUtf8(sql)).toInt(); }

  private slots:
    // Qt Test calls this before each data row too, so a truncate or a mass delete in one row
    // cannot change what the next one starts from.
    void init() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        // The fixture has Cyrillic literals in a narrow string, so it must be decoded as UTF-8
        // before it reaches the server.
        db_->exec(QString::fromUtf8(kFixture));
    }
    // Runs after a failed row as well, so the old database object is gone before init makes the
    // next.
    void cleanup() { db_.reset(); }

    // Each row pairs a write with a check that must give 1. The audits alone would also pass if
    // the write had touched nothing, so the check pins the expected result. Checks about several
    // rows compare the count and cast the boolean to int to fit the same form.
    void totalsFollowEveryWrite_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("check");  // a count that the write makes 1
        // 9305 starts without events. An event in state 0 is neither returned, sent nor accepted,
        // so the listed state stays 1.
        QTest::newRow("one event recorded")
            << u"insert into k_evdt (prgid, typeid, stypeid, state) values (9305, 2, 0, 0)"_qs
            << u"select count(*) from kv_ipra_mo where id = 9305 and events = 1 and state = 1"_qs;
        // g % 5 spreads 40 events over 9301 to 9305, eight each, and g % 4 gives every IPRA each
        // state twice. 9305 had none before, so its total must be exactly 8; adding only once per
        // statement or per IPRA would show here.
        QTest::newRow("many events of many IPRAs in one statement")
            << u"insert into k_evdt (prgid, typeid, stypeid, state) select 9301 + g % 5, 2, 0, "
               "g % 4 from generate_series(1, 40) g"_qs
            << u"select count(*) from k_ipra_events where prgid = 9305 and events = 8"_qs;
        // 9302 has two accepted events and is listed as 4. An event with a null state must bring
        // it down to 1: it counts as not accepted, where a plain bool_and(state = 3) would skip
        // the null and keep 4.
        QTest::newRow("an event without a state")
            << u"insert into k_evdt (prgid, typeid, stypeid, state) values (9302, 3, 0, null)"_qs
            << u"select count(*) from kv_ipra_mo where id = 9302 and state = 1"_qs;
        // 9401 goes from 0 to 2 and joins 9402, which is already sent, so 9301 has two sent
        // events.
        QTest::newRow("an event sent")
            << u"update k_evdt set state = 2 where id = 9401"_qs
            << u"select count(*) from kv_ipra_mo where id = 9301 and events_sent = 2"_qs;
        // 9406 is the only event of 9304, so the listed state goes from 3 (sent) to 2 (returned).
        QTest::newRow("a sent event returned")
            << u"update k_evdt set state = 1 where id = 9406"_qs
            << u"select count(*) from kv_ipra_mo where id = 9304 and state = 2"_qs;
        // With its only event accepted, 9304 has nothing but accepted events and is listed as 4.
        QTest::newRow("the last sent event accepted")
            << u"update k_evdt set state = 3 where id = 9406"_qs
            << u"select count(*) from kv_ipra_mo where id = 9304 and state = 4"_qs;
        // An update that changes nothing must leave two accepted events in 9302, not add them a
        // second time.
        QTest::newRow("an event rewritten as it was")
            << u"update k_evdt set name = name, state = state where prgid = 9302"_qs
            << u"select count(*) from kv_ipra_mo where id = 9302 and state = 4"_qs;
        // Both sides of the move matter: 9303 loses its only event and falls back to state 1,
        // while the gain of 9305 is left to the totals audit.
        QTest::newRow("an event moved to another IPRA")
            << u"update k_evdt set prgid = 9305 where id = 9405"_qs
            << u"select count(*) from kv_ipra_mo where id = 9303 and events = 0 and state = 1"_qs;
        // 9402 was the only sent event of 9301; 9401 remains, in state 0.
        QTest::newRow("an event deleted")
            << u"delete from k_evdt where id = 9402"_qs
            << u"select count(*) from kv_ipra_mo where id = 9301 and events_sent = 0"_qs;
        // Without events the state rule has nothing to aggregate and falls through to 1.
        QTest::newRow("every event deleted")
            << u"delete from k_evdt"_qs
            << u"select count(*) from kv_ipra_mo where id = 9301 and events = 0 and state = 1"_qs;
        // PostgreSQL fires no row triggers for truncate, so this is a separate path from the
        // delete above. The six rows must stay, with their counts at zero.
        QTest::newRow("the events truncated")
            << u"truncate k_evdt"_qs
            << u"select (count(*) = 6 and count(*) filter (where events <> 0) = 0)::int from "
               "k_ipra_events"_qs;
        // Two IPRAs in one statement, with neither events nor a k_ipra_mo row, must still get a
        // row each.
        QTest::newRow("a new IPRA")
            << u"insert into prg (id, mseid) values (9307, 't-9307'), (9308, 't-9308')"_qs
            << u"select (count(*) = 2)::int from k_ipra_events where prgid in (9307, 9308) and "
               "events = 0 and state = 1"_qs;
        QTest::newRow("a new IPRA with its k_ipra_mo row")
            << u"insert into prg (id, mseid) values (9307, 't-9307'); insert into k_ipra_mo "
               "(prgid, send_mo, enddt) values (9307, 'x', '2028-01-01')"_qs
            << u"select count(*) from k_ipra_events where prgid = 9307 and enddt = "
               "'2028-01-01'"_qs;
        // 9302 and 9304 have organisation 9501 from the fixture, so the check looks only at the
        // two rows that had null.
        QTest::newRow("an IPRA distributed")
            << u"update k_ipra_mo set resp_mo_id = 9501 where prgid in (9301, 9303)"_qs
            << u"select (count(*) = 2)::int from k_ipra_events where resp_mo_id = 9501 and prgid "
               "in (9301, 9303)"_qs;
        QTest::newRow("an end date changed")
            << u"update k_ipra_mo set enddt = '2030-01-01' where prgid = 9302"_qs
            << u"select count(*) from k_ipra_events where prgid = 9302 and enddt = "
               "'2030-01-01'"_qs;
        // Without a where clause this rewrites all five rows; the organisation of 9302 must
        // survive it.
        QTest::newRow("a k_ipra_mo row rewritten as it was")
            << u"update k_ipra_mo set enddt = enddt, resp_mo_id = resp_mo_id"_qs
            << u"select count(*) from k_ipra_events where prgid = 9302 and resp_mo_id = 9501"_qs;
        // 9306 is free to take the row because the fixture gives it none. That 9305 loses its end
        // date in turn is for the places audit to see.
        QTest::newRow("a k_ipra_mo row moved to another IPRA")
            << u"update k_ipra_mo set prgid = 9306 where prgid = 9305"_qs
            << u"select count(*) from k_ipra_events where prgid = 9306 and enddt = '2027-01-05'"_qs;
        // The IPRA itself remains, so its totals row stays and only the two copied values become
        // null.
        QTest::newRow("a k_ipra_mo row deleted")
            << u"delete from k_ipra_mo where prgid = 9302"_qs
            << u"select count(*) from k_ipra_events where prgid = 9302 and enddt is null and "
               "resp_mo_id is null"_qs;
        // Six IPRAs less two leave four rows. 9305 has a k_ipra_mo row and 9306 has none, so both
        // cases are covered.
        QTest::newRow("an IPRA deleted with all it has")
            << u"delete from prg where id in (9305, 9306)"_qs
            << u"select (count(*) = 4)::int from k_ipra_events"_qs;
        // The cascade empties the tables that refer to prg as well. The expected count is 0, which
        // the comparison turns into the 1 the test looks for.
        QTest::newRow("every IPRA truncated")
            << u"truncate prg cascade"_qs << u"select (count(*) = 0)::int from k_ipra_events"_qs;
        // As with the events, truncate needs its own handling: six rows stay, with both copied
        // values null.
        QTest::newRow("the k_ipra_mo rows truncated")
            << u"truncate k_ipra_mo"_qs
            << u"select (count(*) = 6)::int from k_ipra_events where enddt is null and "
               "resp_mo_id is null"_qs;
        // The dependent rows go first, so the totals row is updated twice before the last delete
        // removes it.
        QTest::newRow("an IPRA deleted with its events")
            << u"delete from k_evdt where prgid = 9303; delete from k_ipra_mo where prgid = 9303; "
               "delete from prg where id = 9303"_qs
            << u"select (count(*) = 0)::int from k_ipra_events where prgid = 9303"_qs;
    }
    void totalsFollowEveryWrite() {
        QFETCH(QString, sql);
        QFETCH(QString, check);
        // The fixture must agree before the write, so that a difference found later comes from the
        // write.
        QCOMPARE(scalar(kWrongTotals), 0);
        QCOMPARE(scalar(kWrongPlaces), 0);
        db_->exec(sql);
        QCOMPARE(db_->scalar(check).toInt(), 1);
        QCOMPARE(scalar(kWrongTotals), 0);
        QCOMPARE(scalar(kWrongPlaces), 0);
        QCOMPARE(scalar(kWrongStates), 0);
    }

    // A database whose events were written before the totals were kept gets them counted
    // when its schema is applied again, and the end dates and organisations too.
    void totalsCountedForEventsWrittenBefore() {
        // Makes every kind of damage: an event of 9305 that was not counted, missing rows for all
        // IPRAs but 9301, a row 9999 without an IPRA, and an old end date left in the row of 9301.
        // The triggers are disabled only around the write they would have followed.
        db_->exec(
            u"alter table k_evdt disable trigger k_evdt_count_insert; "
            "insert into k_evdt (prgid, typeid, stypeid, state) values (9305, 2, 0, 2); "
            "alter table k_evdt enable trigger k_evdt_count_insert; "
            "delete from k_ipra_events where prgid <> 9301; "
            "insert into k_ipra_events (prgid) values (9999); "
            "alter table k_ipra_mo disable trigger k_ipra_mo_events_update; "
            "update k_ipra_mo set enddt = '2031-01-01' where prgid = 9301; "
            "alter table k_ipra_mo enable trigger k_ipra_mo_events_update"_qs);
        // Without these two checks the test could pass on a database that was never damaged.
        QVERIFY(scalar(kWrongTotals) > 0);
        QVERIFY(scalar(kWrongPlaces) > 0);
        // As provisioning applies it: psql, as the server's superuser.
        QProcess psql;
        // Starts from the system environment so that psql is still found and set up as usual; the
        // password goes in by PGPASSWORD, so there is no prompt to wait at.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGPASSWORD"_qs, qEnvironmentVariable("KORVEL_PASSWORD"));
        psql.setProcessEnvironment(env);
        // ON_ERROR_STOP is what makes the exit code below mean something: without it psql goes on
        // after a failed statement of the script and still exits with 0. -X keeps a user's psqlrc
        // from changing the run.
        psql.start(u"psql"_qs, {u"-X"_qs, u"-q"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs, u"-h"_qs,
                                qEnvironmentVariable("KORVEL_PGHOST"), u"-p"_qs,
                                qEnvironmentVariable("KORVEL_PGPORT"), u"-U"_qs,
                                qEnvironmentVariable("KORVEL_USER"), u"-d"_qs, db_->name(),
                                u"-f"_qs, QStringLiteral(KORVEL_SCHEMA)});
        // False also when psql could not be started, not only after 60 seconds.
        QVERIFY(psql.waitForFinished(60000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        QCOMPARE(scalar(kWrongTotals), 0);
        QCOMPARE(scalar(kWrongPlaces), 0);
        QCOMPARE(scalar(kWrongStates), 0);
    }
};

QTEST_GUILESS_MAIN(TestEventTotals)
#include "test_event_totals.moc"
