// Reports read from a hot standby (connection/read_dsn): once the standby has replayed what the
// primary committed, the same report from either server is the same; a standby that lags or
// cannot be reached sends the report to the primary with a message saying why; shared sign-in
// mode refuses the setting. Two real clusters, streaming.
#include "app/login_check.h"
#include "data/connection_settings.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "replica/cluster_pair.h"
#include "reports/report_builder.h"
#include "reports/report_fixture.h"
#include "reports/report_request.h"

#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class TestStandbyReads : public QObject {
    Q_OBJECT
    std::unique_ptr<ClusterPair> pair_;
    std::unique_ptr<TestDatabase> db_;

    // A reviewer's desk in database sign-in mode, reading its reports from `readFrom`.
    std::unique_ptr<Tdm> desk(const QString& readFrom, int waitSeconds = 5) {
        ConnectionSettings s;
        s.dataSource = ClusterPair::at(pair_->primaryPort(), db_->name());
        s.readDataSource = readFrom;
        s.readWaitSeconds = waitSeconds;
        s.auth = SignInMode::Database;
        s.user.clear();
        auto dm = std::make_unique<Tdm>(s);
        const QString version =
            db_->scalar(u"select left(val, 7) from k_vars where name = 'AppVer'"_qs).toString();
        const LoginOutcome login = attemptLogin(*dm, u"REVIEW"_qs, u"DEMO8"_qs, version);
        if (login.kind != LoginOutcome::Kind::Accepted)
            qFatal("the reviewer did not sign in");
        return dm;
    }
    QString standby() const { return ClusterPair::at(pair_->standbyPort(), db_->name()); }

    static Report summary(Connection& c) {
        ReportRequest r;
        r.kind = ReportKind::Summary;
        r.from = kFixtureFrom();
        r.to = kFixtureTo();
        return BuildReport(c, r, ReportContext{Today(), 3, u"Проверка"_qs});
    }
    static bool onStandby(Connection& c) {
        QSqlQuery q = c.run(u"select pg_is_in_recovery()"_qs);
        return q.next() && q.value(0).toBool();
    }
    // A change the summary shows: one more IPRA of the period, distributed.
    void addIpra(int n) {
        db_->exec(
            u"insert into prg (prgnum, prgdt, dt, lname, fname, sname, snils, bdate, "
            "docnum, docdt, mseid) values ('S-%1', date '2026-06-01', date '2026-06-02', "
            "'Иванов', 'Иван', 'Иванович', '123-456-789 %1', date '1961-01-01', 'П', "
            "date '2026-05-30', 's%1')"_qs.arg(n));
        db_->exec(
            u"insert into k_ipra_mo (prgid, send_mo, enddt, resp_mo, resp_mo_id) select "
            "id, 'ГБ 1', current_date + 200, 'ГБ 1', 2 from prg where mseid = 's%1'"_qs.arg(n));
    }

  private slots:
    void initTestCase() {
        TestDatabase::requireEnvironment();
        pair_ = std::make_unique<ClusterPair>();
        pair_->makePrimaryTheTestCluster();
        db_ = std::make_unique<TestDatabase>();
        LoadReportFixture(*db_);
    }
    void cleanupTestCase() {
        db_.reset();
        pair_.reset();
    }

    // A change committed just before is in the standby's report: the read waits for its replay.
    void reportFromTheStandbyIsThePrimarysOnceReplayed() {
        auto dm = desk(standby());
        for (int n = 10; n < 13; ++n) {
            addIpra(n);
            const ReadRoute::Choice from = dm->reads.choose();
            QCOMPARE(from.notice, QString());
            QVERIFY(&from.connection != &dm->conPg);
            QVERIFY(onStandby(from.connection));
            const Report read = summary(from.connection);
            const Report primary = summary(dm->conPg);
            QVERIFY(!onStandby(dm->conPg));
            QVERIFY(!read.rows.empty());
            QVERIFY(read.rows == primary.rows);
            QCOMPARE(read.preamble, primary.preamble);
        }
    }

    // Replay held up on the standby: after the wait, the primary, and the message says why.
    void aLaggingStandbySendsTheReportToThePrimary() {
        auto dm = desk(standby(), 1);
        pair_->exec(pair_->standbyPort(), db_->name(), u"select pg_wal_replay_pause()"_qs);
        addIpra(20);
        const ReadRoute::Choice from = dm->reads.choose();
        pair_->exec(pair_->standbyPort(), db_->name(), u"select pg_wal_replay_resume()"_qs);
        QCOMPARE(&from.connection, &dm->conPg);
        QVERIFY2(from.notice.contains(u"Резервный сервер отстаёт от основного"_qs),
                 qPrintable(from.notice));
        QVERIFY(from.notice.contains(u"Отчёт построен по основному серверу"_qs));
        QVERIFY(summary(from.connection).rows == summary(dm->conPg).rows);
        // Caught up again, the standby serves the next one.
        QVERIFY(pair_->waitForReplay(db_->name()));
        QVERIFY(&dm->reads.choose().connection != &dm->conPg);
    }

    void anUnreachableStandbySendsTheReportToThePrimary() {
        auto dm = desk(ClusterPair::at(1, db_->name()));
        const ReadRoute::Choice from = dm->reads.choose();
        QCOMPARE(&from.connection, &dm->conPg);
        QVERIFY2(from.notice.contains(u"Резервный сервер для чтения отчётов недоступен"_qs),
                 qPrintable(from.notice));
        QVERIFY(!summary(from.connection).rows.empty());
    }

    // A primary named as the standby is not taken for one: its data may be another's.
    void aServerThatIsNoStandbyIsNotReadFrom() {
        auto dm = desk(ClusterPair::at(pair_->primaryPort(), db_->name()));
        const ReadRoute::Choice from = dm->reads.choose();
        QCOMPARE(&from.connection, &dm->conPg);
        QVERIFY2(from.notice.contains(u"не является резервным"_qs), qPrintable(from.notice));
    }

    // Without the setting every read stays on the one connection, with nothing to say.
    void noStandbyNoRoute() {
        auto dm = desk(QString());
        const ReadRoute::Choice from = dm->reads.choose();
        QCOMPARE(&from.connection, &dm->conPg);
        QCOMPARE(from.notice, QString());
    }

    void sharedSignInRefusesTheSetting() {
        QProcessEnvironment env;
        env.insert(u"KORVEL_SETTINGS"_qs, u"/nonexistent/korvel.ini"_qs);
        env.insert(u"KORVEL_DSN"_qs, u"korvel"_qs);
        env.insert(u"KORVEL_READ_DSN"_qs, u"korvel-standby"_qs);
        env.insert(u"KORVEL_AUTH"_qs, u"shared"_qs);
        try {
            resolveConnectionSettings({}, env);
            QFAIL("shared mode took a standby for its reads");
        } catch (const SettingsError& e) {
            QVERIFY2(e.text().contains(u"connection/auth=database"_qs), qPrintable(e.text()));
        }
        env.insert(u"KORVEL_AUTH"_qs, u"database"_qs);
        QCOMPARE(resolveConnectionSettings({}, env).readDataSource, u"korvel-standby"_qs);
    }
};

QTEST_GUILESS_MAIN(TestStandbyReads)
#include "test_standby_reads.moc"
