// The summary's figures kept in k_ipra_tally stay equal to a direct count of the tables
// after every kind of write: the desks' own (as their logins, under row-level security), the
// import's, the administrator's, and a truncate; and a level 0 login reads only its own.
#include "data/dm.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "reports/report_builder.h"
#include "reports/report_fixture.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// The rows k_ipra_tally should hold, counted the plain way: one per group of measures, one
// per IPRA (typeid 0) over the events of the groups it prescribes.
const char* const kDirect = R"(
with grp as (
    select g.prgid, g.typeid, p.prgdt, m.enddt, m.resp_mo_id,
           (select count(*) from k_evdt e where e.prgid = g.prgid and e.typeid = g.typeid) n,
           (select count(*) from k_evdt e where e.prgid = g.prgid and e.typeid = g.typeid
                                            and e.state = 2) sent,
           (select count(*) from k_evdt e where e.prgid = g.prgid and e.typeid = g.typeid
                                            and e.state = 1) returned,
           (select count(*) from k_evdt e where e.prgid = g.prgid and e.typeid = g.typeid
                                            and e.state = 3) accepted,
           not (exists (select 1 from k_evdt e where e.prgid = g.prgid and e.typeid = g.typeid)
                and not exists (select 1 from k_evdt e where e.prgid = g.prgid
                                and e.typeid = g.typeid and e.state is distinct from 3)) open
    from k_ipra_evnt g
    join prg p on p.id = g.prgid
    left join k_ipra_mo m on m.prgid = p.id
)
select prgid, typeid, prgdt, enddt, resp_mo_id, n, sent, returned, accepted, open from grp
union all
select p.id, 0, p.prgdt, m.enddt, m.resp_mo_id,
       (select count(*) from k_evdt e where e.prgid = p.id
          and e.typeid in (select typeid from k_ipra_evnt g where g.prgid = p.id)),
       (select count(*) from k_evdt e where e.prgid = p.id and e.state = 2
          and e.typeid in (select typeid from k_ipra_evnt g where g.prgid = p.id)),
       (select count(*) from k_evdt e where e.prgid = p.id and e.state = 1
          and e.typeid in (select typeid from k_ipra_evnt g where g.prgid = p.id)),
       (select count(*) from k_evdt e where e.prgid = p.id and e.state = 3
          and e.typeid in (select typeid from k_ipra_evnt g where g.prgid = p.id)),
       exists (select 1 from grp where grp.prgid = p.id and grp.open)
from prg p
left join k_ipra_mo m on m.prgid = p.id
)";

// Rows in one and not the other, either way.
QString differences() {
    // Both sides list the same columns in the same order, as select * compares them by position.
    // Except all keeps duplicates and treats nulls as equal, so the result is 0 only when the two
    // hold the same rows the same number of times. One row with a wrong figure gives 2: the direct
    // row missing from the kept ones, and the kept row missing from the direct ones.
    return u"with direct as (%1), kept as (select prgid, typeid, prgdt, enddt, resp_mo_id, n, "
           "sent, returned, accepted, open from k_ipra_tally) select count(*) from ((select * "
           "from direct except all select * from kept) union all (select * from kept except "
           "all select * from direct)) d"_qs.arg(QString::fromUtf8(kDirect));
}

// One programme as the import sends it in one request (korvel_store_ipra), with its groups.
QString group(int typeId, const QString& executor) {
    // The executor goes into the JSON as it is, so it must not contain a double quote or a
    // backslash.
    return uR"({"typeid": %1, "need": true, "pfrom": "2026-05-05", "pto": "2027-05-05", "execut": "%2"})"_qs
        .arg(typeId)
        .arg(executor);
}
// Builds the select that stores one IPRA; groups is the text of a JSON array. The inner arg fills
// both places in one pass, and the finished JSON then goes into a quoted SQL literal, so neither
// argument may contain an apostrophe.
QString storeRequest(const QString& mseId, const QString& groups) {
    return u"select prg_id from korvel_store_ipra(cast('%1' as jsonb))"_qs.arg(
        uR"({"mseid": "%1", "dt": "2026-05-01", "lname": "Запросов", "prgdt": "2026-05-05", )"
        R"("gndr": 1, "send_mo": "Отправитель", "enddt": "2027-05-05", "groups": %2, )"
        R"("persons": []})"_qs.arg(mseId, groups));
}

// One write and who makes it; what is the text shown when the step fails.
struct Step {
    const char* what;
    QString login;  // empty: the cluster's superuser
    QString sql;
};

// The writes in the order they must run, since later steps work on rows left by earlier ones. The
// event named тест starts in group 2 of IPRA 1, goes from state 0 to 2 (sent), 1 (returned), 2
// again and 3 (accepted), then moves to group 3 and on to IPRA 2. Finding it by name keeps the
// steps independent of its id and its place.
QList<Step> steps() {
    // The fixture's IPRA 1 belongs to organisation 2 (MO's), without events; IPRA 2 is
    // overdue with returned and accepted events.
    const QString mine = u"name = 'тест'"_qs;
    // The event of group 98 is in no figure at first, because IPRA 1 has no such group.
    // Prescribing 98 to IPRAs 1, 2 and 4 brings it in, and taking the group from 2 and 4 leaves it
    // counted for IPRA 1. The import steps write an IPRA, its k_ipra_mo row and its groups
    // separately, so the figures must also be right while parts are absent. The truncate stands
    // last because it removes the events the other steps need, and it runs as the superuser.
    return {
        {"an event recorded", u"MO"_qs,
         u"insert into k_evdt (prgid, typeid, stypeid, name, exid, resid, state, dicid) "
         "values (1, 2, 0, 'тест', 0, 0, 0, 0)"_qs},
        {"a second event recorded", u"MO"_qs,
         u"insert into k_evdt (prgid, typeid, stypeid, name, exid, resid, state, dicid) "
         "values (1, 2, 0, 'лишнее', 0, 0, 0, 0)"_qs},
        {"an event being recorded deleted", u"MO"_qs,
         u"delete from k_evdt where prgid = 1 and name = 'лишнее'"_qs},
        {"an event closed and sent", u"MO"_qs, u"update k_evdt set state = 2 where "_qs + mine},
        {"a sent event returned", u"REVIEW"_qs,
         u"update k_evdt set state = 1 where state = 2 and "_qs + mine},
        {"a returned event sent again", u"MO"_qs, u"update k_evdt set state = 2 where "_qs + mine},
        {"a sent event accepted", u"REVIEW"_qs,
         u"update k_evdt set state = 3 where state = 2 and "_qs + mine},
        {"an event's text changed", u"ADMIN"_qs,
         u"update k_evdt set note = 'заметка' where "_qs + mine},
        {"an event moved to another group", u"ADMIN"_qs,
         u"update k_evdt set typeid = 3 where "_qs + mine},
        {"an event moved to another IPRA", u"ADMIN"_qs,
         u"update k_evdt set prgid = 2, typeid = 2 where "_qs + mine},
        {"an event of a group the IPRA does not prescribe", u"ADMIN"_qs,
         u"insert into k_evdt (prgid, typeid, stypeid, name, exid, resid, state, dicid) "
         "values (1, 98, 0, 'вне групп', 0, 0, 3, 0)"_qs},
        {"a group prescribed to several IPRAs in one statement", u"ADMIN"_qs,
         u"insert into k_ipra_evnt (prgid, typeid, need) select id, 98, true from prg "
         "where id in (1, 2, 4)"_qs},
        {"that group taken from them in one statement", u"ADMIN"_qs,
         u"delete from k_ipra_evnt where typeid = 98 and prgid in (2, 4)"_qs},
        {"an IPRA redistributed", u"DISTR"_qs,
         u"update k_ipra_mo set resp_mo_id = 3, resp_mo = 'другая' where prgid = 2"_qs},
        {"an IPRA's organisation taken away", u"DISTR"_qs,
         u"update k_ipra_mo set resp_mo_id = null where prgid = 1"_qs},
        {"an IPRA imported", u"REVIEW"_qs,
         u"insert into prg (okr_id, prgnum, prgdt, mseid, lname) "
         "values (1, 'T-1', '2026-05-05', 'tally-test-1', 'Тестов')"_qs},
        {"its sender and end date imported", u"REVIEW"_qs,
         u"insert into k_ipra_mo (prgid, send_mo, enddt) select id, 'Отправитель', "
         "current_date - 3 from prg where mseid = 'tally-test-1'"_qs},
        {"its groups imported", u"REVIEW"_qs,
         u"insert into k_ipra_evnt (prgid, typeid, need) select id, t, true from prg, "
         "unnest(array[2, 99]) t where mseid = 'tally-test-1'"_qs},
        {"its groups imported again", u"REVIEW"_qs,
         u"update k_ipra_evnt set pto = current_date where prgid = (select id from prg where "
         "mseid = 'tally-test-1')"_qs},
        {"its end date refreshed", u"REVIEW"_qs,
         u"update k_ipra_mo set enddt = '0001-01-01' where prgid = (select id from prg where "
         "mseid = 'tally-test-1')"_qs},
        {"it is distributed", u"DISTR"_qs,
         u"update k_ipra_mo set resp_mo_id = 2 where prgid = (select id from prg where "
         "mseid = 'tally-test-1')"_qs},
        {"an IPRA stored in one request, a group named twice", u"REVIEW"_qs,
         storeRequest(
             u"tally-test-2"_qs,
             u"[%1, %2, %3, %4]"_qs.arg(group(2, u"первый"_qs), group(3, u"второй"_qs),
                                        group(2, u"снова первый"_qs), group(99, u"иной"_qs)))},
        {"an event recorded in its group", u"ADMIN"_qs,
         u"insert into k_evdt (prgid, typeid, stypeid, name, exid, resid, state, dicid) "
         "select id, 3, 0, 'по запросу', 0, 0, 2, 0 from prg where mseid = 'tally-test-2'"_qs},
        {"it is stored again with a group more", u"REVIEW"_qs,
         storeRequest(u"tally-test-2"_qs,
                      u"[%1, %2]"_qs.arg(group(3, u"другой"_qs), group(4, u"новый"_qs)))},
        {"an issue date corrected", u"ADMIN"_qs,
         u"update prg set prgdt = '2025-12-31' where mseid = 'tally-test-1'"_qs},
        {"a group removed", u"ADMIN"_qs,
         u"delete from k_ipra_evnt where prgid = 2 and typeid = 4"_qs},
        {"an IPRA's events deleted", u"ADMIN"_qs, u"delete from k_evdt where prgid = 3"_qs},
        {"the IPRA deleted with what belongs to it", u"ADMIN"_qs,
         u"delete from prg where id = 3"_qs},
        {"every event emptied at once", QString(), u"truncate k_evdt"_qs},
    };
}

}  // namespace

// The tests share one seeded database and run in the order they are declared. Each leaves its
// writes behind, and the summary test counts on the events having been emptied by the steps before
// it, so moving a test can change what the later ones find.
class TestReportTally : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;

    // A connection in database sign-in mode as the login itself (the seeded logins'
    // passwords are DEMO and their level).
    QSqlDatabase desk(const QString& login) {
        // The login serves as the connection name, so each login is connected once and its session
        // is used again by later calls.
        if (QSqlDatabase::contains(login))
            return QSqlDatabase::database(login);
        static const QMap<QString, QString> passwords = {{u"MO"_qs, u"DEMO0"_qs},
                                                         {u"DISTR"_qs, u"DEMO5"_qs},
                                                         {u"REVIEW"_qs, u"DEMO8"_qs},
                                                         {u"ADMIN"_qs, u"DEMO10"_qs}};
        QSqlDatabase d = QSqlDatabase::addDatabase(u"QODBC"_qs, login);
        d.setDatabaseName(db_->deskSettings(SignInMode::Database).dataSource);
        d.setUserName(login);
        d.setPassword(passwords.value(login));
        // A login that is not in the map gets an empty password. A failed connection ends the
        // program, as no later check would mean anything without it.
        if (!d.open())
            qFatal("cannot connect as %s: %s", qPrintable(login), qPrintable(d.lastError().text()));
        return d;
    }
    // Runs a query that gives one number, in the login's own session, so that row-level security
    // decides which rows are counted. Counts made through db_ serve as the full figures to compare
    // with.
    int deskCount(const QString& login, const QString& sql) {
        QSqlQuery q(desk(login));
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0).toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        LoadReportFixture(*db_);
    }
    void cleanupTestCase() {
        // Closes and removes every connection the process has by name before the database object
        // goes. Passing false keeps database() from opening a closed connection again, and the
        // handle it returns is gone by the end of its statement, so removeDatabase finds none made
        // here in use.
        for (const QString& login : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(login, false).close();
            QSqlDatabase::removeDatabase(login);
        }
        db_.reset();
    }

    void theFixtureIsCountedAsItIs() {
        // Each IPRA has one row with typeid 0 and each of its groups one more, so the table is
        // larger than prg as soon as one group exists. This keeps the comparison below from
        // passing on empty tables.
        QVERIFY(db_->count(u"k_ipra_tally"_qs) > db_->count(u"prg"_qs));
        // In the direct count a group is open unless it has events and all of them are in state 3;
        // an event without a state keeps it open too. A group with no events is therefore open,
        // while an IPRA is open only if one of its groups is, so an IPRA without groups is not.
        QCOMPARE(db_->scalar(differences()).toInt(), 0);
    }

    void levelZeroReadsOnlyItsOwnIprasFigures() {
        // The login belongs to organisation 2, so without any condition of its own the query must
        // return just that organisation's rows.
        QCOMPARE(deskCount(u"MO"_qs, u"select count(*) from k_ipra_tally"_qs),
                 db_->scalar(u"select count(*) from k_ipra_tally where resp_mo_id = 2"_qs).toInt());
        // Is distinct from also finds rows with no organisation, which a plain <> would pass over
        // because comparing with null is never true.
        QCOMPARE(deskCount(u"MO"_qs,
                           u"select count(*) from k_ipra_tally where resp_mo_id "
                           "is distinct from 2"_qs),
                 0);
        QCOMPARE(deskCount(u"REVIEW"_qs, u"select count(*) from k_ipra_tally"_qs),
                 db_->count(u"k_ipra_tally"_qs));
        // Nobody writes the figures but the triggers.
        QSqlQuery q(desk(u"ADMIN"_qs));
        // The statement itself has to be refused; one that ran and deleted nothing would fail this
        // check.
        QVERIFY(!q.exec(u"delete from k_ipra_tally"_qs));
    }

    // Compares the full tables after every single step rather than once at the end, so a failure
    // names the write that broke the figures and a later write cannot hide it.
    void everyWriteKeepsTheFiguresExact() {
        for (const Step& step : steps()) {
            if (step.login.isEmpty()) {
                db_->exec(step.sql);
            } else {
                QSqlQuery q(desk(step.login));
                QVERIFY2(q.exec(step.sql), qPrintable(u"%1: %2"_qs.arg(QString::fromUtf8(step.what),
                                                                       q.lastError().text())));
                // Row-level security does not raise an error when it hides the rows of an update
                // or a delete; the statement succeeds and touches none. Without this check such a
                // step would pass without testing anything.
                QVERIFY2(q.numRowsAffected() > 0, step.what);
            }
            QVERIFY2(db_->scalar(differences()).toInt() == 0, step.what);
        }
    }

    void theImportKeepsTheFiguresExact() {
        // The program's own import, new and again over the same files.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* name : {"ipra_complete.xml", "ipra_representative.xml"})
            QVERIFY(QFile::copy(QStringLiteral(KORVEL_TEST_DATA "/") + QString::fromUtf8(name),
                                folder.filePath(QString::fromUtf8(name))));
        // Taken once, before both runs: the two files add two IPRAs the first time, and the repeat
        // with --force must find them again and add none, so both runs end at before + 2.
        const int before = db_->count(u"prg"_qs);
        for (const QStringList& arguments :
             {QStringList{u"import"_qs, folder.path()},
              QStringList{u"import"_qs, folder.path(), u"--force"_qs}}) {
            QProcess p;
            // Starts from the test's own environment, so that the program still finds its
            // libraries and drivers, and then points it at the test database. The settings file
            // named here is one the test never creates.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"KORVEL_DSN"_qs, db_->settings().dataSource);
            env.insert(u"KORVEL_SETTINGS"_qs, folder.filePath(u"none.ini"_qs));
            env.insert(u"KORVEL_LOGIN"_qs, u"ADMIN"_qs);
            env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, u"demo10"_qs);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(KORVEL_PROGRAM), arguments);
            // waitForFinished also returns false for a process that has already ended, so only one
            // still running after two minutes counts as hanging.
            if (!p.waitForFinished(120000) && p.state() != QProcess::NotRunning)
                qFatal("korvel did not end");
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(QString::fromUtf8(p.readAllStandardError())));
            QCOMPARE(db_->count(u"prg"_qs), before + 2);
            QCOMPARE(db_->scalar(differences()).toInt(), 0);
        }
    }

    void theSummaryReadsTheKeptFigures() {
        // After the writes above the fixture's summary still agrees with the plain count of
        // IPRAs per organisation.
        Tdm module(db_->settings());
        ReportRequest r;
        r.kind = ReportKind::Summary;
        // The period is wide enough to take in every issue date the steps write, such as
        // 2025-12-31 and 2026-05-05, so the total can be compared with all of prg.
        r.from = QDate(2000, 1, 1);
        r.to = QDate(2030, 12, 31);
        const Report s = BuildReport(module.conPg, r, ReportContext{Today(), 3, QString()});
        // The last row is the total; its column 2 holds the number of IPRAs and column 3 the
        // number of events.
        QCOMPARE(s.rows.back().at(2).toInt(), db_->count(u"prg"_qs));
        QCOMPARE(s.rows.back().at(3).toInt(), 0);  // no events left after the truncate
    }

    void oneStatementMayChangeTensOfThousandsOfIpras() {
        // More IPRAs than the server's lock table holds locks (64 a connection, some 13,000
        // on a server of 100 connections): a region's IPRAs imported and handed to another
        // organisation, and given their groups, each in one statement.
        constexpr int kMany = 15000;
        // The shared bulk- prefix of mseid lets the statements below pick out exactly these IPRAs.
        db_->exec(u"insert into prg (okr_id, prgnum, prgdt, mseid, lname) "
                  "select 1, 'B-' || i, DATE '2026-01-01', 'bulk-' || i, 'Массов' "
                  "from generate_series(1, %1) i"_qs.arg(kMany));
        db_->exec(u"insert into k_ipra_mo (prgid, send_mo, enddt) select id, 'Отправитель', "
                  "DATE '2027-01-01' from prg where mseid like 'bulk-%'"_qs);
        // Changes the organisation of all 15,000 in a single statement, so whatever keeps the
        // figures has to cope with that many IPRAs within one transaction.
        db_->exec(u"update k_ipra_mo set resp_mo_id = 2, resp_mo = 'ГБ № 1' where prgid in "
                  "(select id from prg where mseid like 'bulk-%')"_qs);
        // The IPRAs have no groups yet, so each has only its typeid 0 row and the count equals
        // kMany. Once the groups are added below, the same query would give 30,000.
        QCOMPARE(db_->scalar(u"select count(*) from k_ipra_tally t join prg p on p.id = t.prgid "
                             "where p.mseid like 'bulk-%' and t.resp_mo_id = 2"_qs)
                     .toInt(),
                 kMany);
        // The array holds one group, so this adds one row for each IPRA.
        db_->exec(u"insert into k_ipra_evnt (prgid, typeid, need) select id, t, true "
                  "from prg, unnest(array[2]) t where mseid like 'bulk-%'"_qs);
        QCOMPARE(db_->scalar(differences()).toInt(), 0);
    }
};

// These tests need no window system, so a plain QCoreApplication is enough; the SQL drivers still
// need an application object to load as plugins.
QTEST_GUILESS_MAIN(TestReportTally)
#include "test_report_tally.moc"
