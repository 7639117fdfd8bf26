// A database of the older program, years of rows in it, upgraded in place the way
// docs/upgrade.md tells an administrator: the check, the upgrade, the passwords and the
// cut-over; every stored value kept, and every login signing in with its old password.
#include "app/login_check.h"
#include "data/dm.h"
#include "upgrade/legacy_database.h"

#include <signal.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace korvel;
using namespace korvel::test;

// The slots share one database and Qt Test runs them in the order declared. Those before
// upgradeKeepsEveryValue need the older schema and leave it as they found it; those after it,
// apart from the one with a seeded database of its own, need the upgraded schema. Moving a slot
// across that point changes what it tests.
class TestUpgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<LegacyDatabase> legacy_;
    QString suffix_;                      // of the fixture's logins (roles are per server)
    // Taken before the upgrade, so the later comparison reads the same columns and ignores any the
    // upgrade adds.
    QMap<QString, QStringList> columns_;  // of each older table, as it was
    QMap<QString, QString> before_;       // its rows
    QString statesBefore_;                // each IPRA's state in the older view

    QString login(const char* base) const { return QString::fromLatin1(base) + suffix_; }

    // Each attempt gets a Tdm of its own, so nothing from an earlier sign-in or the other mode
    // carries over. The version passed is the one the cut-over later writes to AppVer.
    LoginOutcome::Kind signIn(SignInMode mode, const QString& login, const QString& password) {
        Tdm module(legacy_->db().deskSettings(mode));
        return attemptLogin(module, login, password, u"1.0.0.0"_qs).kind;
    }

    // Runs the program's own admin command on the test database. The settings path names a file
    // this test never creates, and KORVEL_AUTH is removed, so the caller's own setup does not
    // reach the program.
    ScriptRun admin(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_DSN"_qs, legacy_->db().settings().dataSource);
        env.insert(u"KORVEL_SETTINGS"_qs, QDir::tempPath() + u"/korvel-upgrade-none.ini"_qs);
        env.remove(u"KORVEL_AUTH"_qs);
        return LegacyDatabase::run(QStringLiteral(KORVEL_PROGRAM),
                                   QStringList{u"admin"_qs} + arguments, env);
    }

    // psql prints bare values here, with booleans as t or f. A failed statement leaves standard
    // output empty, so a comparison with a non-empty expected value still fails.
    QString scalar(const QString& sql) { return legacy_->psql(sql).out.trimmed(); }

  private slots:
    void initTestCase() {
        // The process id keeps two runs on one server apart: in process 4711 the login MO1 becomes
        // MO1_U4711.
        suffix_ = u"_U%1"_qs.arg(QCoreApplication::applicationPid());
        // The 300 IPRAs are the base of figures checked later, such as 1200 events and 900 tally
        // rows; change them together.
        legacy_ = std::make_unique<LegacyDatabase>(300, suffix_);
        columns_ = legacy_->columns();
        before_ = legacy_->snapshot(columns_);
        statesBefore_ = legacy_->rows(u"kv_ipra_mo"_qs, {u"id"_qs, u"state"_qs});
        // These two checks guard the fixture itself: with no rows, or with an event state missing,
        // the comparisons after the upgrade would prove little.
        QCOMPARE(scalar(u"select count(*) from prg"_qs), u"300"_qs);
        QCOMPARE(scalar(u"select string_agg(distinct state::text, ',') from k_evdt"_qs),
                 u"0,1,2,3"_qs);
    }
    void cleanupTestCase() {
        // The database goes before the roles, because PostgreSQL refuses to drop a role that still
        // owns something or holds rights in a database.
        legacy_.reset();
        QStringList roles;
        for (const char* l : {"MO1", "MO2", "DISTR", "EXPERT", "ADMIN", "GUEST", "NOORG", "TWICE"})
            roles << u"drop role if exists \"%1\""_qs.arg(login(l));
        // One psql per role, so a role that cannot be dropped does not keep the rest from going.
        // "if exists" covers logins that never got a role, such as GUEST, and runs that stopped
        // early.
        for (const QString& sql : roles)
            LegacyDatabase::run(u"psql"_qs,
                                {u"-X"_qs, u"-q"_qs, u"-d"_qs, u"postgres"_qs, u"-c"_qs, sql},
                                LegacyDatabase::scriptEnvironment());
    }

    // The check names the version, the step and what stays as it is, and changes nothing.
    void checkReportsAndChangesNothing() {
        const QString dump = legacy_->dump();
        // The findings listed below come with zero obstacles and exit code 0: they are reported
        // for the administrator to read but do not hold the upgrade up. TWICE, with two rows, is
        // one of them.
        const ScriptRun r = legacy_->provision({u"--check"_qs});
        QCOMPARE(r.exitCode, 0);
        for (const QString& word :
             {u"Версия схемы базы данных: 0"_qs, u"Шаги обновления: 1"_qs, u"препятствий: 0"_qs,
              u"логин TWICE%1: строк 2"_qs.arg(suffix_),
              u"логин GUEST%1, уровень 3"_qs.arg(suffix_), u"логин NOORG%1"_qs.arg(suffix_),
              u"k_evdt: исполнитель"_qs, u"id 2 → 999"_qs, u"k_mo_names: название"_qs,
              u"prg: в sname нет значения"_qs})
            QVERIFY2(r.out.contains(word), qPrintable(word + u"\n"_qs + r.all()));
        QVERIFY(!r.out.contains(u"RESULT"_qs));
        QCOMPARE(legacy_->dump(), dump);
    }

    // What the older schema let in and the new one cannot keep: the check names it with
    // its table and rows, and the upgrade refuses before it has changed anything.
    void blockingCasesAreRefusedBeforeAnyChange_data() {
        QTest::addColumn<QString>("inject");
        QTest::addColumn<QString>("undo");
        // The parts are separated by |. The check must print each of them; the first also has to
        // follow the obstacle mark, and its text after the table name must appear in the upgrade's
        // refusal.
        QTest::addColumn<QString>("named");  // table: what the finding says, with a key
        auto row = [](const char* name, const QString& inject, const QString& undo,
                      const QString& named) { QTest::newRow(name) << inject << undo << named; };
        // Each undo must put back exactly what the fixture held, since all cases share the
        // database and upgradeKeepsEveryValue later compares it with the first snapshot. Here IPRA
        // 5 has its own row with id 5, and the added one is numbered after the 300 there are,
        // hence 301.
        row("two organisation rows of one IPRA",
            u"insert into k_ipra_mo (prgid, send_mo) values (5, 'второй')"_qs,
            u"delete from k_ipra_mo where send_mo = 'второй'"_qs,
            u"k_ipra_mo: несколько строк организаций у одной ИПРА|prgid 5: id 5, 301"_qs);
        row("two settings of one name", u"insert into k_vars values ('AlertPeriod', '4')"_qs,
            u"delete from k_vars where val = '4'"_qs,
            u"k_vars: строки без ключа (name)|AlertPeriod (строк: 2)"_qs);
        // The document id of IPRA n in the fixture is the md5 of "ipra n" written as a GUID. IPRA
        // 2 takes the id of IPRA 1, and the undo computes its own again.
        row("two IPRAs of one document id",
            u"update prg set mseid = md5('ipra 1')::uuid::text where id = 2"_qs,
            u"update prg set mseid = md5('ipra 2')::uuid::text where id = 2"_qs,
            u"prg: несколько ИПРА с одним идентификатором|: id 1, 2"_qs);
        // The expected text stops after "id 3, " because the number given to the added row is left
        // open.
        row("two owners of one IPRA",
            u"insert into k_person (prgid, ptype, lname) values (3, 0, 'Двойник')"_qs,
            u"delete from k_person where lname = 'Двойник'"_qs,
            u"k_person: несколько лиц одного вида|prgid 3, ptype 0: id 3, "_qs);
        row("two addresses of one type",
            u"insert into k_address (pid, atype, afull) values (1, 1, 'двойной')"_qs,
            u"delete from k_address where afull = 'двойной'"_qs,
            u"k_address: несколько адресов одного вида|pid 1, atype 1: id 1, "_qs);
        // The added row leaves need NULL, and the undo relies on that to spare the fixture's own
        // row for group 2 of IPRA 1.
        row("two groups of one type", u"insert into k_ipra_evnt (prgid, typeid) values (1, 2)"_qs,
            u"delete from k_ipra_evnt where prgid = 1 and typeid = 2 and need is null"_qs,
            u"k_ipra_evnt: строки без ключа (prgid, typeid)|1, 2 (строк: 2)"_qs);
        // Unlike TWICE, which the check only mentions, this login has two different passwords, so
        // no single row can speak for it. The two organisations named are 1 from the fixture and 2
        // from the added row.
        row("a login twice with other passwords",
            u"insert into k_login values ('MO1' || '%1', 'ДРУГОЙ', 2, 0)"_qs.arg(suffix_),
            u"delete from k_login where passw = 'ДРУГОЙ'"_qs,
            u"k_login: один логин записан несколько раз с разными|логин MO1%1: строк 2, организации 1, 2"_qs
                .arg(suffix_));
        row("an organisation's id twice",
            u"insert into rhb_exc (id, name) values (3, 'Двойник')"_qs,
            u"delete from rhb_exc where name = 'Двойник'"_qs,
            u"rhb_exc: строки без ключа (id)|3 (строк: 2)"_qs);
        // The fixture's sender names end at id 10, so the duplicate gets 11 and the undo can pick
        // it out by number.
        row("two rows of one sender name",
            u"insert into k_mo_names (rname) values ('ОГБУЗ Поликлиника 1')"_qs,
            u"delete from k_mo_names where id > 10"_qs,
            u"k_mo_names: одно название отправителя|rname «ОГБУЗ Поликлиника 1»: id 2, 11"_qs);
        row("events of a missing IPRA",
            u"insert into k_evdt (prgid, typeid, state) values (999999, 2, 0)"_qs,
            u"delete from k_evdt where prgid = 999999"_qs,
            u"k_evdt: строки ссылаются (prgid) на строку prg, которой нет|→ 999999"_qs);
        row("a person of a missing IPRA",
            u"insert into k_person (prgid, ptype) values (999999, 0)"_qs,
            u"delete from k_person where prgid = 999999"_qs,
            u"k_person: строки ссылаются (prgid) на строку prg|→ 999999"_qs);
        // This table is keyed by IPRA and group, so the finding shows both values before the arrow
        // and the missing IPRA after it.
        row("a group of a missing IPRA",
            u"insert into k_ipra_evnt (prgid, typeid) values (999999, 2)"_qs,
            u"delete from k_ipra_evnt where prgid = 999999"_qs,
            u"k_ipra_evnt: строки ссылаются (prgid) на строку prg|prgid 999999, typeid 2 → 999999"_qs);
        // An update rather than an insert, because a second organisation row would raise the
        // finding of the first case as well. The last part checks that the advice offers resetting
        // the reference to NULL.
        row("an IPRA given to a missing organisation",
            u"update k_ipra_mo set resp_mo_id = 777 where prgid = 1"_qs,
            u"update k_ipra_mo set resp_mo_id = 2 where prgid = 1"_qs,
            u"k_ipra_mo: строки ссылаются (resp_mo_id) на строку rhb_exc|id 1 → 777|сбросьте resp_mo_id в NULL"_qs);
        row("a login of a missing organisation",
            u"insert into k_login values ('LOST', 'X', 555, 0)"_qs,
            u"delete from k_login where login = 'LOST'"_qs,
            u"k_login: строки ссылаются (mo_id) на строку rhb_exc|логин LOST → 555"_qs);
        // One character over the limit. The length is counted in characters: 31 Cyrillic letters
        // are 62 bytes in UTF-8, yet the finding has to say 31.
        row("a surname longer than 30",
            u"insert into prg (id, mseid, lname) values (5000, 'long', repeat('Я', 31))"_qs,
            u"delete from prg where id = 5000"_qs,
            u"prg: текст в lname длиннее 30 символов|id 5000: 31 симв."_qs);
        // Event 10 already exists, so the undo writes its old note back instead of deleting the
        // row.
        row("a note longer than 64", u"update k_evdt set note = repeat('н', 65) where id = 10"_qs,
            u"update k_evdt set note = 'прим. 1' where id = 10"_qs,
            u"k_evdt: текст в note длиннее 64|id 10: 65 симв."_qs);
        // The second part looks for the UPDATE statement that the check offers for filling in the
        // missing type.
        row("a person without a type",
            u"insert into k_person (prgid, lname) values (1, 'Безтипный')"_qs,
            u"delete from k_person where lname = 'Безтипный'"_qs,
            u"k_person: в ptype нет значения (NULL)|UPDATE k_person SET ptype"_qs);
        row("a login without a password", u"insert into k_login values ('NOPASS', NULL, 1, 0)"_qs,
            u"delete from k_login where login = 'NOPASS'"_qs,
            u"k_login: в passw нет значения|логин NOPASS"_qs);
        row("a level out of range", u"insert into k_login values ('HIGH', 'H', 1, 300)"_qs,
            u"delete from k_login where login = 'HIGH'"_qs,
            u"k_login: уровень доступа вне 0–255|логин HIGH, уровень 300"_qs);
        // PostgreSQL does not drop a view while another one selects from it, so a report built on
        // kv_ipra_mo has to be named before the upgrade starts.
        row("a view of the region's own on the old view",
            u"create view region_report as select id, state from kv_ipra_mo"_qs,
            u"drop view region_report"_qs,
            u"kv_ipra_mo: на представление опираются|region_report"_qs);
    }
    void blockingCasesAreRefusedBeforeAnyChange() {
        QFETCH(QString, inject);
        QFETCH(QString, undo);
        QFETCH(QString, named);
        QCOMPARE(legacy_->psql(inject).exitCode, 0);
        // Taken after the injection, so the comparison below shows only what the check and the
        // refused upgrade did.
        const QString dump = legacy_->dump();
        const QStringList parts = named.split(u'|');

        const ScriptRun check = legacy_->provision({u"--check"_qs});
        // Exit code 3 means obstacles were found; 0 means none, and 4 is expected further down for
        // a schema newer than the scripts.
        QCOMPARE(check.exitCode, 3);
        QVERIFY(check.out.contains(u"[препятствие] "_qs + parts.first()));
        for (const QString& part : parts)
            QVERIFY2(check.out.contains(part), qPrintable(part + u"\n"_qs + check.all()));
        QVERIFY(check.out.contains(u"что сделать: "_qs));

        const ScriptRun upgrade = legacy_->provision();
        QVERIFY(upgrade.exitCode != 0);
        QVERIFY2(
            upgrade.err.contains(u"Обновление базы данных не начато, в ней ничего не изменено"_qs),
            qPrintable(upgrade.all()));
        // The table name is cut off before the search: "k_vars: строки без ключа (name)" is looked
        // for as "строки без ключа (name)".
        QVERIFY2(upgrade.err.contains(parts.first().section(u": "_qs, 1)),
                 qPrintable(upgrade.all()));
        QCOMPARE(legacy_->dump(), dump);

        // The undo and a check without obstacles hand the next case a database that fails only for
        // its own reason.
        QCOMPARE(legacy_->psql(undo).exitCode, 0);
        QCOMPARE(legacy_->provision({u"--check"_qs}).exitCode, 0);
    }

    // Stopped while it holds the tables (it waits for a table another session reads), the
    // run leaves nothing behind: the server rolls its one transaction back.
    void killedUpgradeLeavesTheDatabaseAsItWas() {
        const QString dump = legacy_->dump();
        const ConnectionSettings s = legacy_->db().settings();
        {
            // The connection and its queries live inside this block, because removeDatabase()
            // below must not be called while any of them still exists.
            QSqlDatabase holder = QSqlDatabase::addDatabase(u"QODBC"_qs, u"holder"_qs);
            holder.setDatabaseName(s.dataSource);
            holder.setUserName(s.user);
            holder.setPassword(s.password);
            QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
            QVERIFY(holder.transaction());
            QSqlQuery lock(holder);
            // Access share is the lock a plain SELECT takes. It conflicts only with access
            // exclusive, so the upgrade can work on other tables and stops when it needs rhb_evnt
            // for itself. The lock lasts until the transaction ends.
            QVERIFY(lock.exec(u"lock table rhb_evnt in access share mode"_qs));
            bool midway = false;
            const ScriptRun r = legacy_->provision({}, [&](qint64 pid) {
                QElapsedTimer waited;
                waited.start();
                QSqlQuery q(holder);
                // The run waits for rhb_evnt, having changed prg and k_evdt already.
                while (!midway && waited.elapsed() < 60000) {
                    QThread::msleep(50);
                    QVERIFY(q.exec(
                        u"select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                        "where a.datname = current_database() and a.wait_event_type = 'Lock' "
                        "and l.granted and l.mode = 'AccessExclusiveLock' "
                        "and l.relation in ('prg'::regclass, 'k_evdt'::regclass)"_qs));
                    midway = q.next() && q.value(0).toInt() == 2;
                }
                ::kill(-pid, SIGKILL);
            });
            QVERIFY(midway);
            // run() gives -1 for a process ended by a signal, so this shows the script was killed
            // and did not end by itself.
            QCOMPARE(r.exitCode, -1);
            QVERIFY(holder.rollback());
            holder.close();
        }
        QSqlDatabase::removeDatabase(u"holder"_qs);
        // The server ends the run's session once it finds its client gone.
        QElapsedTimer waited;
        waited.start();
        // Killing the client does not end its server session at once, and until that session is
        // gone its transaction may still hold locks. Each look is a new psql session that leaves
        // itself out by its backend id; the wait is limited to a minute.
        while (scalar(u"select count(*) from pg_stat_activity where datname = current_database() "
                      "and pid <> pg_backend_pid() and application_name = 'psql'"_qs) != u"0"_qs &&
               waited.elapsed() < 60000)
            QThread::msleep(100);
        QCOMPARE(legacy_->dump(), dump);
        // to_regclass gives NULL for a table that does not exist instead of an error, so "t" means
        // no version table was left behind.
        QCOMPARE(scalar(u"select to_regclass('k_schema_version') is null"_qs), u"t"_qs);
    }

    // The upgrade itself: every older table keeps every row and value, the views have the
    // columns in their old order, and the kept figures are made for the rows there are.
    void upgradeKeepsEveryValue() {
        const ScriptRun r = legacy_->provision();
        QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
        // Reads the columns recorded before the upgrade, so added columns do not count as a
        // difference, while a lost row, a changed value or a missing old column does.
        for (const QString& t : kLegacyTables)
            QVERIFY2(legacy_->rows(t, columns_.value(t)) == before_.value(t), qPrintable(t));
        // All version rows are joined into one text, so a second recorded step would fail this as
        // surely as a wrong one.
        QCOMPARE(scalar(u"select string_agg(version || ' ' || step, ';') from k_schema_version"_qs),
                 u"1 ключи, ширины текстов и ссылки прежней базы данных"_qs);
        QCOMPARE(legacy_->rows(u"kv_ipra_mo"_qs, {u"id"_qs, u"state"_qs}), statesBefore_);
        // Only the first 25 columns are compared: the view may gain columns after state, but the
        // old ones must keep their places for readers that go by position.
        QCOMPARE(scalar(u"select string_agg(column_name, ',' order by ordinal_position) from "
                        "information_schema.columns where table_name = 'kv_ipra_mo' and "
                        "ordinal_position <= 25"_qs),
                 u"id,okr_id,nreg,dt,snils,lname,fname,sname,bdate,gndr,oivid,docnum,docdt,prg,"
                 "prgnum,prgdt,mseid,udt,send_mo,enddt,resp_mo,resp_mo_id,ch_send_mo,"
                 "ch_send_mo_id,state"_qs);
        QCOMPARE(scalar(u"select string_agg(column_name, ',' order by ordinal_position) from "
                        "information_schema.columns where table_name = 'kv_rhb_dic'"_qs),
                 u"id,name,shname,type,subtype"_qs);
        // Kept figures: one row per IPRA and per group, counted from the events there are.
        QCOMPARE(scalar(u"select count(*) from k_ipra_events"_qs), u"300"_qs);
        // 1200 events are four for each of the 300 IPRAs. Returned, sent and accepted take 300
        // each, which leaves 300 events in none of the three.
        QCOMPARE(scalar(u"select sum(events) || ' ' || sum(returned) || ' ' || sum(sent) || ' ' "
                        "|| sum(accepted) from k_ipra_events"_qs),
                 u"1200 300 300 300"_qs);
        // Rows with typeid 0 are the totals, one per IPRA. The other 600 of the 900 are per group,
        // two for each IPRA on average, and the totals add up to the same 1200 events.
        QCOMPARE(scalar(u"select count(*) filter (where typeid = 0) || ' ' || count(*) || ' ' || "
                        "sum(n) filter (where typeid = 0) from k_ipra_tally"_qs),
                 u"300 900 1200"_qs);
        // Keys as the current schema has them: new rows are numbered on.
        QCOMPARE(scalar(u"select count(distinct id) || ' ' || min(id) from k_login"_qs), u"9 1"_qs);
        // Numbering has to go on after the ids already stored: the next organisation gets 21, not
        // a number in use. The row is deleted again at once.
        QCOMPARE(scalar(u"insert into rhb_exc (name) values ('Новая') returning id"_qs), u"21"_qs);
        QCOMPARE(legacy_->psql(u"delete from rhb_exc where id = 21"_qs).exitCode, 0);
        // Both inserts must fail now: the first repeats the name AppVer, the second points to an
        // IPRA that does not exist. The older schema accepted rows of both kinds, as the blocking
        // cases show.
        QVERIFY(legacy_->psql(u"insert into k_vars values ('AppVer', 'x')"_qs).exitCode != 0);
        QVERIFY(legacy_->psql(u"insert into k_evdt (prgid) values (999999)"_qs).exitCode != 0);
    }

    // Run again on the current schema, the same command changes nothing; a database that
    // a newer program's scripts brought further is refused, naming both versions.
    void secondRunChangesNothingAndNewerIsRefused() {
        const QString dump = legacy_->dump();
        QCOMPARE(legacy_->provision().exitCode, 0);
        QCOMPARE(legacy_->dump(), dump);
        const ScriptRun check = legacy_->provision({u"--check"_qs});
        QCOMPARE(check.exitCode, 0);
        QVERIFY(check.out.contains(u"Шагов обновления нет."_qs));

        // A row with version 2 is enough to make the schema count as newer; no table has to change
        // for it.
        QCOMPARE(legacy_->psql(u"insert into k_schema_version (version, step) values (2, 'x')"_qs)
                     .exitCode,
                 0);
        const QString newer = legacy_->dump();
        const ScriptRun r = legacy_->provision();
        QVERIFY(r.exitCode != 0);
        QVERIFY2(
            r.err.contains(u"версия схемы базы 2, сценарии этой программы знают версии до 1"_qs),
            qPrintable(r.all()));
        QCOMPARE(legacy_->dump(), newer);
        QCOMPARE(legacy_->provision({u"--check"_qs}).exitCode, 4);
        // Takes the schema back to version 1, which the password and cut-over slot needs in order
        // to run the script again.
        QCOMPARE(legacy_->psql(u"delete from k_schema_version where version = 2"_qs).exitCode, 0);
    }

    // A database that korvel provisioned before its schema had a version gets the version
    // and nothing else: step 1 finds its keys, widths and references in place.
    void earlierKorvelDatabaseGetsOnlyItsVersion() {
        TestDatabase seeded(TestDatabase::Content::Seeded, u"earlier"_qs);
        const QProcessEnvironment env = LegacyDatabase::scriptEnvironment();
        // The version table is left out of both dumps because it is the one difference expected;
        // anything else the script changed would show.
        auto dump = [&] {
            return LegacyDatabase::dumpOf(seeded.name(), {u"--exclude-table=k_schema_version"_qs});
        };
        // Without this table the seeded database looks like one provisioned before versions were
        // recorded, while its keys, widths and references stay in place.
        seeded.exec(u"drop table if exists k_schema_version"_qs);
        const QString before = dump();
        // Called through run() because provision() works on the older database only, and this one
        // is separate.
        const ScriptRun check =
            LegacyDatabase::run(u"bash"_qs,
                                {QStringLiteral(KORVEL_SOURCE_DIR) + u"/db/provision.sh"_qs,
                                 u"-d"_qs, seeded.name(), u"--check"_qs},
                                env);
        QCOMPARE(check.exitCode, 0);
        QVERIFY2(check.out.contains(u"препятствий: 0"_qs), qPrintable(check.all()));
        const ScriptRun r = LegacyDatabase::run(
            u"bash"_qs,
            {QStringLiteral(KORVEL_SOURCE_DIR) + u"/db/provision.sh"_qs, u"-d"_qs, seeded.name()},
            env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
        QCOMPARE(dump(), before);
        QCOMPARE(seeded.scalar(u"select max(version) from k_schema_version"_qs).toInt(), 1);
    }

    // The passwords and the cut-over, in the guide's order after the upgrade: the cut-over
    // waits for the passwords; then every login signs in with its old password in both modes.
    void passwordsThenCutOverThenEveryLoginSignsIn() {
        QTemporaryDir dir;
        // The guide has a backup made before the passwords change. The test asks only that the
        // archive is written and not empty; it does not restore it.
        const ScriptRun backup = LegacyDatabase::run(
            u"pg_dump"_qs,
            {u"-Fc"_qs, u"-f"_qs, dir.filePath(u"backup.dump"_qs), u"-d"_qs, legacy_->name()},
            LegacyDatabase::scriptEnvironment());
        QCOMPARE(backup.exitCode, 0);
        QVERIFY(QFileInfo(dir.filePath(u"backup.dump"_qs)).size() > 0);

        // The password is the right one, yet sign-in is refused while it is still stored as plain
        // text.
        QCOMPARE(signIn(SignInMode::Shared, login("MO1"), u"ПАРОЛЬ1"_qs),
                 LoginOutcome::Kind::NotHashed);
        ScriptRun early = legacy_->provision({u"--release-version"_qs, u"1.0.0.0"_qs});
        QVERIFY(early.exitCode != 0);
        QVERIFY2(early.err.contains(u"хранятся открытым текстом"_qs), qPrintable(early.all()));
        QCOMPARE(scalar(u"select val from k_vars where name = 'AppVer'"_qs), u"0.9.4.0"_qs);

        const ScriptRun migrated = admin({u"migrate-passwords"_qs});
        QVERIFY2(migrated.exitCode == 0, qPrintable(migrated.all()));
        // Nine rows for eight logins, because TWICE is stored in two rows and both are converted.
        QVERIFY(migrated.out.contains(u"Пароли переведены в хеш: 9"_qs));

        QProcessEnvironment env = LegacyDatabase::scriptEnvironment();
        // --release is given no number, unlike --release-version above. The script gets the
        // program's path here, and the new AppVer must come out as 1.0.0.0.
        env.insert(u"KORVEL_PROGRAM"_qs, QStringLiteral(KORVEL_PROGRAM));
        const ScriptRun release =
            LegacyDatabase::run(u"bash"_qs,
                                {QStringLiteral(KORVEL_SOURCE_DIR) + u"/db/provision.sh"_qs,
                                 u"-d"_qs, legacy_->name(), u"--release"_qs},
                                env);
        QVERIFY2(release.exitCode == 0, qPrintable(release.all()));
        QVERIFY(release.out.contains(u"AppVer: 0.9.4.0 → 1.0.0.0"_qs));
        QCOMPARE(scalar(u"select val from k_vars where name = 'AppVer'"_qs), u"1.0.0.0"_qs);

        // A level without rights has no group on the server, so no role of its own either:
        // database mode does not know it, shared mode names its level.
        using K = LoginOutcome::Kind;
        struct Expected {
            const char* name;
            QString password;
            K shared, database;
        };
        // The passwords include Cyrillic letters, a space, digits and punctuation, so a change of
        // encoding or trimming on the way to the hash or the server role would show up as a failed
        // sign-in.
        const QList<Expected> logins = {{"MO1", u"ПАРОЛЬ1"_qs, K::Accepted, K::Accepted},
                                        {"MO2", u"SECRET 2"_qs, K::Accepted, K::Accepted},
                                        {"DISTR", u"D1STR"_qs, K::Accepted, K::Accepted},
                                        {"EXPERT", u"ЭКСПЕРТ"_qs, K::Accepted, K::Accepted},
                                        {"ADMIN", u"ADM!N10"_qs, K::Accepted, K::Accepted},
                                        {"TWICE", u"TWICE"_qs, K::Accepted, K::Accepted},
                                        {"GUEST", u"GUEST"_qs, K::LevelNotInUse, K::NoMatch},
                                        {"NOORG", u"NOORG"_qs, K::NotAuthorised, K::NotAuthorised}};
        for (const Expected& e : logins) {
            const QString name = login(e.name);
            QVERIFY2(signIn(SignInMode::Shared, name, e.password) == e.shared, qPrintable(name));
            QVERIFY2(signIn(SignInMode::Database, name, e.password) == e.database,
                     qPrintable(name));
            // One letter too many must give NoMatch for every login in both modes. That includes
            // GUEST and NOORG: GUEST with the password GUESTX must not learn that its level is not
            // in use.
            for (SignInMode mode : {SignInMode::Shared, SignInMode::Database})
                QVERIFY2(signIn(mode, name, e.password + u"X"_qs) == K::NoMatch, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
