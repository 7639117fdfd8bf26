// "korvel admin …" run as an administrator runs it: the program itself, the password on
// standard input, and then the login signing in, in both modes, the way a desk does.
#include "app/login_check.h"
#include "data/dm.h"
#include "data/password_secret.h"
#include "harness/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// Runs the korvel program's admin subcommands in child processes and checks what each leaves
// behind: exit status and output, database rows and roles, and whether a login can then sign in.
// admin() starts the program and returns a Run; signIn() and signsInBothWays() then try the login
// from inside the test process. Most tests share one TestDatabase, so they keep apart by login
// name. Roles belong to the whole cluster, so name() records each login name, and
// cleanupTestCase() drops those roles after the shared database is gone.
struct Run {
    // Stays -1 in the result of a crashed run as well, which matches none of the statuses 0, 1 and
    // 2 that the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

class TestAdminCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    QStringList roles_;  // made by the tests; roles outlive the test database

    // A login name of this run: roles are shared by the whole cluster.
    QString name(const char* base) {
        // In process 4711, name("DESK") gives DESK_4711, so two test runs on one cluster do not
        // meet. Pass a base in upper case, because add-login refuses a lower-case login, and a
        // different base in each test, because the tests share a database.
        const QString n =
            u"%1_%2"_qs.arg(QString::fromLatin1(base)).arg(QCoreApplication::applicationPid());
        // Recorded before any command runs, so the role is dropped even when the test stops
        // halfway.
        roles_.append(n);
        return n;
    }

    // The administrator's run: as the cluster's superuser (a member of the owner role), or,
    // with `login`, in shared mode as that korvel login ("db:NAME": in database mode as the
    // login's role).
    Run admin(const QStringList& arguments, const QByteArray& input, const QString& login = {},
              const QString& password = {}, TestDatabase* on = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A test with a database of its own passes it as `on`; otherwise the run goes to the
        // shared one.
        env.insert(u"KORVEL_DSN"_qs, (on ? on : db_.get())->settings().dataSource);
        // No test here creates this file. Naming it keeps the settings of the account that runs
        // the tests out of the result.
        env.insert(u"KORVEL_SETTINGS"_qs, QDir::tempPath() + u"/korvel-admin-none.ini"_qs);
        // The child inherits the whole environment, so a KORVEL_AUTH set outside would change the
        // mode of every run that does not set it below.
        env.remove(u"KORVEL_AUTH"_qs);
        if (login.startsWith(u"db:")) {
            // Database mode: as the login's own role.
            env.insert(u"KORVEL_AUTH"_qs, u"database"_qs);
            // Cuts off the three characters of the prefix: "db:ADMIN" gives the role ADMIN.
            env.insert(u"KORVEL_USER"_qs, login.mid(3));
            env.insert(u"KORVEL_PASSWORD"_qs, password);
        } else if (!login.isEmpty()) {
            // Shared mode needs two accounts: the application's database role, which opens the
            // connection, and the korvel login, which decides the level.
            // levelTenAddsALoginInSharedMode() finds both in the audit row.
            env.insert(u"KORVEL_USER"_qs, qEnvironmentVariable("KORVEL_APP_USER"));
            env.insert(u"KORVEL_PASSWORD"_qs, qEnvironmentVariable("KORVEL_APP_PASSWORD"));
            env.insert(u"KORVEL_LOGIN"_qs, login);
            env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, password);
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVEL_PROGRAM), QStringList{u"admin"_qs} + arguments);
        p.write(input);
        // Closing the channel gives the program its end of input. With an empty `input` it meets
        // that end at once instead of waiting for a password, which the "no password on standard
        // input" row relies on.
        p.closeWriteChannel();
        // qFatal ends the whole test program. QVERIFY cannot be used here, since it returns
        // without a value and this method must return a Run.
        if (!p.waitForFinished(60000))
            qFatal("korvel did not end");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // How a desk's sign-in ends, in one mode.
    LoginOutcome::Kind signIn(SignInMode mode, const QString& login, const QString& password) {
        // Each attempt gets a new module, so no state in that object passes from one sign-in to
        // the next.
        Tdm module(db_->deskSettings(mode));
        return attemptLogin(module, login, password, u"1.0.0.0"_qs).kind;
    }
    // Shared mode goes by the k_login row and database mode by the role, so a command that changed
    // just one of them fails one of these lines. A failed QCOMPARE returns from this helper only:
    // the test is marked failed, but its next lines still run.
    void signsInBothWays(const QString& login, const QString& password, LoginOutcome::Kind kind) {
        QCOMPARE(signIn(SignInMode::Shared, login, password), kind);
        QCOMPARE(signIn(SignInMode::Database, login, password), kind);
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<TestDatabase>(); }
    void cleanupTestCase() {
        // The order matters: PostgreSQL refuses to drop a role while a database still holds
        // objects or privileges that depend on it. The empty second database is there to give the
        // drops a connection.
        db_.reset();
        // The database that granted the roles their group is gone; the roles go too.
        TestDatabase cleaner(TestDatabase::Content::Empty, u"cleanup"_qs);
        // The list may hold names whose role was never made, for example when add-login failed,
        // hence "if exists".
        for (const QString& r : roles_)
            cleaner.exec(u"drop role if exists \"%1\""_qs.arg(r));
    }

    void addLoginMakesTheRowAndTheRole() {
        const QString desk = name("DESK");
        const Run run = admin({u"add-login"_qs, desk, u"--level"_qs, u"0"_qs, u"--org"_qs, u"4"_qs},
                              "secret1\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(desk));
        // Expects organisation 4, level 0, active, and a password stored as a SCRAM secret.
        // QString::arg has no escape for a percent sign, so both signs reach the server, where two
        // match the same as one. concat_ws leaves out nulls, so a null column would shorten the
        // text and fail the comparison.
        QCOMPARE(db_->scalar(u"select concat_ws('|', mo_id, lvl, active, passw like "
                             "'SCRAM-SHA-256$%%') from k_login where login='%1'"_qs.arg(desk))
                     .toString(),
                 u"4|0|t|t"_qs);
        // Searched for in upper case because the program raises the typed "secret1" before it
        // stores it.
        QVERIFY(!db_->scalar(u"select passw from k_login where login='%1'"_qs.arg(desk))
                     .toString()
                     .contains(u"SECRET1"_qs));
        // The level picks the group role: level 0 makes the login a member of korvel_lvl0.
        QVERIFY(db_->scalar(u"select pg_has_role('%1', 'korvel_lvl0', 'MEMBER')"_qs.arg(desk))
                    .toBool());
        // Typed in lower case, stored as the login dialog sends it.
        QVERIFY(run.err.contains(u"заглавными"_qs));
        // The input was "secret1", so acceptance of SECRET1 shows that the row and the role both
        // got the upper-case form.
        signsInBothWays(desk, u"SECRET1"_qs, LoginOutcome::Kind::Accepted);
        signsInBothWays(desk, u"SECRET2"_qs, LoginOutcome::Kind::NoMatch);
        // Exactly one audit row, and its copy of the new row has no passw key at all. The function
        // jsonb_exists replaces the ? operator, which the SQL layer could take for a parameter
        // marker.
        QCOMPARE(
            db_->scalar(u"select count(*) from k_audit where tbl='k_login' and op='INSERT' "
                        "and new->>'login'='%1' and not jsonb_exists(new, 'passw')"_qs.arg(desk))
                .toInt(),
            1);
    }

    void setPasswordAndDisableLogin() {
        const QString desk = name("CLERK");
        QCOMPARE(
            admin({u"add-login"_qs, desk, u"--level"_qs, u"5"_qs, u"--org"_qs, u"1"_qs}, "FIRST\n")
                .exitCode,
            0);
        const Run set = admin({u"set-password"_qs, desk}, "SECOND\n");
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        // The old password is tried in both modes as well, since a role left unchanged would still
        // accept it in database mode.
        signsInBothWays(desk, u"FIRST"_qs, LoginOutcome::Kind::NoMatch);
        signsInBothWays(desk, u"SECOND"_qs, LoginOutcome::Kind::Accepted);
        const Run off = admin({u"disable-login"_qs, desk}, {});
        QVERIFY2(off.exitCode == 0, qPrintable(off.err));
        // A disabled login gets the same answer as a wrong password, even with the right one.
        signsInBothWays(desk, u"SECOND"_qs, LoginOutcome::Kind::NoMatch);
    }

    // Typed on a terminal, the password is not shown: the command runs on a terminal of its
    // own (script(1)), and the password is typed once it asks.
    void aPasswordTypedOnATerminalIsNotShown() {
        if (QStandardPaths::findExecutable(u"script"_qs).isEmpty())
            QSKIP("script(1) is not installed");
        const QString desk = name("TYPED");
        QCOMPARE(
            admin({u"add-login"_qs, desk, u"--level"_qs, u"0"_qs, u"--org"_qs, u"2"_qs}, "FIRST\n")
                .exitCode,
            0);
        // admin() does not fit here: it sends its input and closes the channel at once, while this
        // test must wait for the prompt before it types.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_DSN"_qs, db_->settings().dataSource);
        env.insert(u"KORVEL_SETTINGS"_qs, QDir::tempPath() + u"/korvel-admin-none.ini"_qs);
        env.remove(u"KORVEL_AUTH"_qs);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The -e option makes script return the command's own exit status, without which the check
        // for 0 below would say nothing about korvel. The typescript goes to /dev/null because the
        // output is read from the pipe.
        p.start(
            u"script"_qs,
            {u"-qec"_qs, u"'%1' admin set-password %2"_qs.arg(QStringLiteral(KORVEL_PROGRAM), desk),
             u"/dev/null"_qs});
        QByteArray shown;
        QElapsedTimer t;
        t.start();
        // The prompt may come in pieces, so they are gathered until it is complete. The loop also
        // ends when the process does. A wait begun just before the 30 seconds are up may last 30
        // more, so the longest wait is about a minute.
        while (!shown.contains("Пароль:") && t.elapsed() < 30000 && p.waitForReadyRead(30000))
            shown += p.readAll();
        QVERIFY2(shown.contains("Пароль:"), shown.constData());
        // Typed only after the prompt, when the program must already have turned the terminal's
        // echo off; sent earlier, the terminal itself could repeat the text.
        p.write("HIDDEN7\n");
        QVERIFY(p.waitForFinished(30000));
        // Takes what came after the prompt. Without it an echoed password would go unnoticed and
        // the confirmation would be missing.
        shown += p.readAll();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(!shown.contains("HIDDEN7"), shown.constData());
        QVERIFY(shown.contains(QStringLiteral("Пароль логина %1 задан").arg(desk).toUtf8()));
        signsInBothWays(desk, u"HIDDEN7"_qs, LoginOutcome::Kind::Accepted);
    }

    // Ten failed sign-ins close a login name for a while; unlock opens it at once.
    void unlockOpensALockedLogin() {
        const QString desk = name("SHUT");
        QCOMPARE(
            admin({u"add-login"_qs, desk, u"--level"_qs, u"0"_qs, u"--org"_qs, u"2"_qs}, "OPEN\n")
                .exitCode,
            0);
        // Writes the lock directly instead of failing ten sign-ins. The key is the login name with
        // "login:" before it, and the end time lies 15 minutes ahead, so the lock holds throughout
        // the test.
        db_->exec(
            u"insert into k_sign_in_failure (who, failures, locked_until) values "
            "('login:%1', 10, clock_timestamp() + interval '15 minutes')"_qs.arg(desk));
        // The password is right, yet the answer is Locked: the lock counts before the password
        // does.
        QCOMPARE(signIn(SignInMode::Shared, desk, u"OPEN"_qs), LoginOutcome::Kind::Locked);
        // This unlock runs as a level-10 login in shared mode and the one below as the superuser,
        // so both ways in are covered.
        const Run run = admin({u"unlock"_qs, desk}, {}, u"ADMIN"_qs, u"DEMO10"_qs);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, u"Вход логина %1 открыт\n"_qs.arg(desk));
        QCOMPARE(signIn(SignInMode::Shared, desk, u"OPEN"_qs), LoginOutcome::Kind::Accepted);
        QCOMPARE(admin({u"unlock"_qs, desk}, {}).out,
                 u"Вход логина %1 не был закрыт\n"_qs.arg(desk));
    }

    // With every statement logged, neither the secret's StoredKey nor its ServerKey reaches
    // the server log, whoever runs the command and in either mode.
    void secretsStayOutOfTheServerLog_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("the owner's administrator") << QString();
        QTest::newRow("shared mode, level 10") << u"ADMIN"_qs;
        QTest::newRow("database mode, level 10") << u"db:ADMIN"_qs;
    }
    void secretsStayOutOfTheServerLog() {
        QFETCH(QString, login);
        QString base = qEnvironmentVariable("KORVEL_DB_DIR");
        QFile location(base + u"/location"_qs);
        // If the folder holds a file named location, its text replaces the folder as the place
        // where the server's files are; trimmed() removes the line end.
        if (location.open(QIODevice::ReadOnly))
            base = QString::fromLocal8Bit(location.readAll()).trimmed();
        QFile log(base + u"/run/server.log"_qs);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        // The setting applies to sessions opened after it, so it must come before the admin runs.
        // Each of those is a new process with a new connection.
        db_->exec(u"alter database %1 set log_statement = 'all'"_qs.arg(db_->name()));
        // Only what is written from this offset on is searched, which leaves out the log of
        // earlier tests and rows.
        const qint64 from = log.size();
        // The three rows share a database and need three logins. The first is told by the first
        // letter of its tag: if that tag no longer began with 't', it would take LOGGEDB too, and
        // the second add-login would be refused as taken.
        const QString desk = name(QTest::currentDataTag()[0] == 't' ? "LOGGEDA"
                                  : login.startsWith(u"db:")        ? "LOGGEDC"
                                                                    : "LOGGEDB");
        const Run add = admin({u"add-login"_qs, desk, u"--level"_qs, u"0"_qs, u"--org"_qs, u"2"_qs},
                              "ONE\n", login, u"DEMO10"_qs);
        QVERIFY2(add.exitCode == 0, qPrintable(add.err));
        const QString first =
            db_->scalar(u"select passw from k_login where login='%1'"_qs.arg(desk)).toString();
        const Run set = admin({u"set-password"_qs, desk}, "TWO\n", login, u"DEMO10"_qs);
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        const QString second =
            db_->scalar(u"select passw from k_login where login='%1'"_qs.arg(desk)).toString();
        db_->exec(u"alter database %1 reset log_statement"_qs.arg(db_->name()));
        QVERIFY(first != second && isPasswordSecret(second));
        log.seek(from);
        const QString written = QString::fromUtf8(log.readAll());
        // Guards the search below: in an empty or wrong log no key would be found, and the test
        // would pass without proving anything.
        QVERIFY2(written.contains(u"korvel_set_secret"_qs), "nothing was logged");
        // A secret reads SCRAM-SHA-256$iterations:salt$StoredKey:ServerKey. section('$', 2) keeps
        // the part after the second dollar sign and split(':') parts its two keys, so two secrets
        // give four keys to look for.
        for (const QString& secret : {first, second})
            for (const QString& key : secret.section(u'$', 2).split(u':'))
                QVERIFY2(!written.contains(key), qPrintable(key));
        signsInBothWays(desk, u"TWO"_qs, LoginOutcome::Kind::Accepted);
    }

    // An older database keeps clear-text passwords; they become secrets, their logins get
    // roles, and a hash of the program's earlier versions is left for set-password.
    void migratePasswordsHashesTheClearTextRows() {
        const QString a = name("OLDA"), b = name("OLDB"), c = name("OLDC");
        const QString argon =
            u"$argon2id$v=19$m=65536,t=2,p=1$X0S+okP13WgzTkeCb7zGCg$nuLkqQZgAFw7WpBpt6aMa0RWMwT0Y0d9Bma0lpI+liI"_qs;
        // Inserted without add-login, so these logins have no roles yet. That is why sign-in is
        // tried in shared mode alone until the migration has run.
        db_->exec(
            u"insert into k_login (login, passw, mo_id, lvl) values ('%1', 'PASS1', 2, 0), "
            "('%2', 'PASS2', 7, 8), ('%3', '%4', 2, 0)"_qs.arg(a, b, c, argon));
        QCOMPARE(signIn(SignInMode::Shared, a, u"PASS1"_qs), LoginOutcome::Kind::NotHashed);
        // A wrong one is refused as any wrong password, so that nothing tells the row apart.
        QCOMPARE(signIn(SignInMode::Shared, a, u"PASS9"_qs), LoginOutcome::Kind::NoMatch);
        const Run run = admin({u"migrate-passwords"_qs}, {});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(a + u'\n') && run.out.contains(b + u'\n'));
        QVERIFY(!run.out.contains(c));
        // The count is for the whole table, so a clear-text row left by another test would make it
        // more than 2.
        QVERIFY(run.out.contains(u"Пароли переведены в хеш: 2"_qs));
        QCOMPARE(db_->scalar(u"select count(*) from k_login where passw in ('PASS1', 'PASS2')"_qs)
                     .toInt(),
                 0);
        signsInBothWays(a, u"PASS1"_qs, LoginOutcome::Kind::Accepted);
        signsInBothWays(b, u"PASS2"_qs, LoginOutcome::Kind::Accepted);
        QCOMPARE(db_->scalar(u"select passw from k_login where login='%1'"_qs.arg(c)).toString(),
                 argon);
        // The older hash is refused like a wrong password, not reported as NotHashed.
        QCOMPARE(signIn(SignInMode::Shared, c, u"X"_qs), LoginOutcome::Kind::NoMatch);
        // A second run finds nothing left to do.
        QVERIFY(
            admin({u"migrate-passwords"_qs}, {}).out.contains(u"Пароли переведены в хеш: 0"_qs));
    }

    // Closing an IPRA from the command line and opening it again, with what is refused.
    void closeAndReopenAnIpra() {
        db_->exec(
            u"insert into prg (id, mseid, prgnum, lname) values (9501, 'cli-9501', "
            "'7.7.7/2026', 'Закрываемая')"_qs);
        // Returns the closure as one text, such as "2|2026-03-05|Переехал|ADMIN", or an empty one
        // when there is no row: the inner select then yields null, which coalesce turns into ''.
        const auto closure = [this] {
            return db_
                ->scalar(
                    u"select coalesce((select concat_ws('|', reason_id, dt, note, login) "
                    "from k_ipra_close where prgid = 9501), '')"_qs)
                .toString();
        };
        // The day comes first on the command line: 05.03.2026 is stored as 2026-03-05, the fifth
        // of March.
        const QStringList close{u"close-ipra"_qs, u"9501"_qs,       u"--reason"_qs, u"2"_qs,
                                u"--date"_qs,     u"05.03.2026"_qs, u"--note"_qs,   u"Переехал"_qs};
        const Run refused = admin(close, {}, u"REVIEW"_qs, u"DEMO8"_qs);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"Уровень доступа 8"_qs), qPrintable(refused.err));
        QCOMPARE(closure(), QString());
        const Run done = admin(close, {}, u"ADMIN"_qs, u"DEMO10"_qs);
        QVERIFY2(done.exitCode == 0, qPrintable(done.err));
        QCOMPARE(done.out,
                 u"ИПРА 9501 (№ 7.7.7/2026) закрыта 05.03.2026: Выезд за пределы региона\n"_qs);
        QCOMPARE(closure(), u"2|2026-03-05|Переехал|ADMIN"_qs);
        const Run again = admin(close, {}, u"ADMIN"_qs, u"DEMO10"_qs);
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err, u"ИПРА 9501 (№ 7.7.7/2026) уже закрыта\n"_qs);
        QCOMPARE(admin({u"reopen-ipra"_qs, u"9501"_qs}, {}).out, u"ИПРА 9501 открыта вновь\n"_qs);
        QCOMPARE(closure(), QString());
        const Run notClosed = admin({u"reopen-ipra"_qs, u"9501"_qs}, {});
        QCOMPARE(notClosed.exitCode, 1);
        QCOMPARE(notClosed.err, u"ИПРА 9501 не закрыта\n"_qs);
        const Run noReason = admin({u"close-ipra"_qs, u"9501"_qs, u"--reason"_qs, u"99"_qs}, {});
        QCOMPARE(noReason.exitCode, 1);
        QVERIFY2(noReason.err.contains(u"Причины закрытия 99 нет в справочнике"_qs),
                 qPrintable(noReason.err));
        const Run noIpra = admin({u"close-ipra"_qs, u"9999"_qs, u"--reason"_qs, u"1"_qs}, {});
        QCOMPARE(noIpra.exitCode, 1);
        QVERIFY2(noIpra.err.contains(u"ИПРА 9999 нет в базе"_qs), qPrintable(noIpra.err));
        // Status 2 means the command line itself is wrong, as with this date or a missing reason;
        // status 1 means that a well-formed command was refused.
        const Run badDate = admin(
            {u"close-ipra"_qs, u"9501"_qs, u"--reason"_qs, u"1"_qs, u"--date"_qs, u"вчера"_qs}, {});
        QCOMPARE(badDate.exitCode, 2);
        QVERIFY2(badDate.err.contains(u"--date: не дата"_qs), qPrintable(badDate.err));
        QCOMPARE(admin({u"close-ipra"_qs, u"9501"_qs}, {}).exitCode, 2);  // no reason
        QCOMPARE(closure(), QString());
        // A DELETE has its values in `old` alone, hence the coalesce. One INSERT and one DELETE
        // also show that the refused commands changed nothing.
        QCOMPARE(db_->scalar(u"select string_agg(op, ',' order by id) from k_audit where tbl = "
                             "'k_ipra_close' and (coalesce(new, old) ->> 'prgid')::integer = "
                             "9501"_qs)
                     .toString(),
                 u"INSERT,DELETE"_qs);
        db_->exec(u"delete from prg where id = 9501"_qs);
    }

    // Who may administer, and how the password may come.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("login");  // shared-mode korvel login; empty: superuser
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        // This command would succeed as it stands; the rows that use it each spoil one thing, so
        // the refusal can have no other cause.
        const QStringList add{u"add-login"_qs, u"NEWONE"_qs, u"--level"_qs,
                              u"0"_qs,         u"--org"_qs,  u"2"_qs};
        QTest::newRow("level 8") << add << QByteArray("X\n") << u"REVIEW"_qs << u"DEMO8"_qs << 1
                                 << u"Уровень доступа 8"_qs;
        QTest::newRow("level 10, wrong password")
            << add << QByteArray("X\n") << u"ADMIN"_qs << u"NOPE"_qs << 1
            << u"Неверный логин или пароль"_qs;
        QTest::newRow("no password on standard input")
            << add << QByteArray() << QString() << QString() << 1 << u"Нет пароля"_qs;
        // A good password also waits on standard input, so the unknown option alone causes the
        // refusal.
        QTest::newRow("password on the command line")
            << (add + QStringList{u"--password"_qs, u"X"_qs}) << QByteArray("X\n") << QString()
            << QString() << 2 << u"Использование: korvel admin"_qs;
        QTest::newRow("level not in use")
            << QStringList{u"add-login"_qs, u"NEWONE"_qs, u"--level"_qs,
                           u"3"_qs,         u"--org"_qs,  u"2"_qs}
            << QByteArray("X\n") << QString() << QString() << 1 << u"Уровень доступа 3"_qs;
        QTest::newRow("lower-case login")
            << QStringList{u"add-login"_qs, u"newone"_qs, u"--level"_qs,
                           u"0"_qs,         u"--org"_qs,  u"2"_qs}
            << QByteArray("X\n") << QString() << QString() << 1 << u"не годится"_qs;
        QTest::newRow("no such organisation")
            << QStringList{u"add-login"_qs, u"NEWONE"_qs, u"--level"_qs,
                           u"0"_qs,         u"--org"_qs,  u"999"_qs}
            << QByteArray("X\n") << QString() << QString() << 1 << u"999"_qs;
        QTest::newRow("login taken")
            << QStringList{u"add-login"_qs, u"MO"_qs, u"--level"_qs, u"0"_qs, u"--org"_qs, u"2"_qs}
            << QByteArray("X\n") << QString() << QString() << 1 << u"уже есть"_qs;
        QTest::newRow("unknown login")
            << QStringList{u"set-password"_qs, u"NOBODY"_qs} << QByteArray("X\n") << QString()
            << QString() << 1 << u"NOBODY"_qs;
        QTest::newRow("unknown command") << QStringList{u"drop-all"_qs} << QByteArray() << QString()
                                         << QString() << 2 << u"Использование: korvel admin"_qs;
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, err);
        const int logins = db_->count(u"k_login"_qs);
        const Run run = admin(arguments, input, login, password);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QCOMPARE(db_->count(u"k_login"_qs), logins);
        // NEWONE does not come from name(), so cleanup would not drop it; a role made by mistake
        // would stay in the cluster.
        QVERIFY(!db_->scalar(u"select exists (select 1 from pg_roles where rolname='NEWONE')"_qs)
                     .toBool());
    }

    // An empty database gets its first organisation and then its first login from the
    // command line, as the provisioning superuser; a level-10 login may add one too.
    void addOrgGivesAnEmptyDatabaseItsFirstOrganisation() {
        TestDatabase empty(TestDatabase::Content::Empty, u"addorg"_qs);
        QCOMPARE(empty.count(u"rhb_exc"_qs), 0);
        const QString hospital = u"ОГБУЗ «Новая больница»"_qs;
        const Run add = admin({u"add-org"_qs, hospital, u"--short"_qs, u"НБ"_qs, u"--inn"_qs,
                               u"4401000001"_qs, u"--ogrn"_qs, u"1024400000001"_qs},
                              {}, {}, {}, &empty);
        QVERIFY2(add.exitCode == 0, qPrintable(add.err));
        // The database chooses the number. It is read back because both messages and the later
        // --org argument need it.
        const QString id =
            empty.scalar(u"select id from rhb_exc where name = '%1'"_qs.arg(hospital)).toString();
        QCOMPARE(add.out, u"Организация «%1» добавлена под номером %2\n"_qs.arg(hospital, id));
        QCOMPARE(empty.scalar(u"select concat_ws('|', name, scode, inn, ogrn) from rhb_exc"_qs)
                     .toString(),
                 hospital + u"|НБ|4401000001|1024400000001"_qs);
        // The name once only.
        const Run again =
            admin({u"add-org"_qs, hospital, u"--short"_qs, u"НБ2"_qs}, {}, {}, {}, &empty);
        // The short name differs from the first run's, so the full name alone causes the refusal.
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(u"уже есть в справочнике под номером "_qs + id),
                 qPrintable(again.err));
        QCOMPARE(empty.count(u"rhb_exc"_qs), 1);
        // Without its short name: a wrong command line.
        const Run bare = admin({u"add-org"_qs, u"Без краткого"_qs}, {}, {}, {}, &empty);
        QCOMPARE(bare.exitCode, 2);
        QVERIFY2(bare.err.contains(u"Использование: korvel admin add-org"_qs),
                 qPrintable(bare.err));
        QCOMPARE(empty.count(u"rhb_exc"_qs), 1);
        // The first login acts for it and signs in.
        const QString first = name("FIRST");
        const Run login = admin({u"add-login"_qs, first, u"--level"_qs, u"10"_qs, u"--org"_qs, id},
                                "FIRST10\n", {}, {}, &empty);
        QVERIFY2(login.exitCode == 0, qPrintable(login.err));
        // Declared after `empty` and so destroyed before it: the module is gone by the time its
        // database is dropped.
        Tdm module(empty.deskSettings(SignInMode::Shared));
        QCOMPARE(attemptLogin(module, first, u"FIRST10"_qs, u"1.0.0.0"_qs).kind,
                 LoginOutcome::Kind::Accepted);
    }

    void addOrgNeedsLevelTen() {
        const int before = db_->count(u"rhb_exc"_qs);
        const Run refused = admin({u"add-org"_qs, u"Через рецензента"_qs, u"--short"_qs, u"ЧР"_qs},
                                  {}, u"REVIEW"_qs, u"DEMO8"_qs);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"Уровень доступа 8"_qs), qPrintable(refused.err));
        QCOMPARE(db_->count(u"rhb_exc"_qs), before);
        const Run added =
            admin({u"add-org"_qs, u"Через администратора"_qs, u"--short"_qs, u"ЧА"_qs}, {},
                  u"ADMIN"_qs, u"DEMO10"_qs);
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // Numbers left out are stored as empty strings, not nulls. With nulls concat_ws would skip
        // both comparisons and give just "ЧА".
        QCOMPARE(db_->scalar(u"select concat_ws('|', scode, inn = '', ogrn = '') from "
                             "rhb_exc where name = 'Через администратора'"_qs)
                     .toString(),
                 u"ЧА|t|t"_qs);
    }

    void levelTenAddsALoginInSharedMode() {
        const QString desk = name("BYADMIN");
        const Run run = admin({u"add-login"_qs, desk, u"--level"_qs, u"8"_qs, u"--org"_qs, u"7"_qs},
                              "PW8\n", u"ADMIN"_qs, u"DEMO10"_qs);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        signsInBothWays(desk, u"PW8"_qs, LoginOutcome::Kind::Accepted);
        // The audit row names the korvel login that acted and the database role that carried the
        // connection, so a shared role still leaves a trace of the person's login.
        QCOMPARE(db_->scalar(u"select concat_ws('|', login, db_user) from k_audit where "
                             "tbl='k_login' and new->>'login'='%1'"_qs.arg(desk))
                     .toString(),
                 u"ADMIN|korvel_app"_qs);
    }
};

QTEST_GUILESS_MAIN(TestAdminCommands)
#include "test_admin_commands.moc"
