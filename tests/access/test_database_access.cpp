// The database itself holds each level to its rights: statements sent straight to the
// server, outside the program, by a desk that holds its settings (the shared account's
// password, or its login's own role) and tries to reach past them. Every case runs in both
// sign-in modes and is rolled back, so the cases do not touch one another.
#include "data/password_secret.h"
#include "data/sign_in_exchange.h"
#include "harness/pooler.h"
#include "harness/test_database.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// What the server must answer.
enum class Answer {
    // Any error counts, whatever its text, so a row expecting this must hold a statement that
    // would run if the right were there. A statement that runs and touches no row does not pass.
    Refused,  // the statement fails
    // The answer for rows hidden from the level: an update of a row it may not write can run
    // without an error and simply match none.
    Nothing,  // it fails, or it touches or returns no row
    // The statement itself must run. A permission error fails this case, which keeps "hidden"
    // apart from "forbidden".
    Count0,   // select count(*) … gives 0: the rows are invisible
    Count1,   // … gives 1 (the control that the rows exist)
    // For a select, running is enough: the rows are not looked at. A write must also touch at
    // least one row, so its where clause has to match something in the fixture or the base data.
    Done,     // it runs and, when it writes, touches a row (a right the level has)
};

// IPRAs of the fixture: 9101 the hospital's (organisation 2, the MO login's), 9102 another
// organisation's, 9103 the hospital's until it is redistributed away, 9104 the hospital's,
// ready for the bureau (its report at version 1; event 9007 of it still sent). Events: 9001
// accepted, 9002 being recorded and 9003 sent, all of 9101; 9004 of 9102; 9005 of 9103.
const char* const kFixture = R"(
insert into prg (id, mseid, lname, snils) values
    (9101, 'a-9101', 'Своя', '111'), (9102, 'a-9102', 'Чужая', '222'), (9103, 'a-9103', 'Ушедшая', '333');
insert into k_ipra_mo (prgid, send_mo, resp_mo, resp_mo_id) values
    (9101, 'x', 'ГБ', 2), (9102, 'x', 'ГП', 3), (9103, 'x', 'ГБ', 2);
insert into k_person (id, prgid, ptype, lname, snils) values
    (9201, 9101, 0, 'Своя', '111'), (9202, 9102, 0, 'Чужая', '222');
insert into k_address (pid, atype, afull) values (9201, 1, 'здесь'), (9202, 1, 'там');
insert into k_doc (pid, title, numb) values (9201, 'паспорт', '1'), (9202, 'паспорт', '2');
insert into k_evdt (id, prgid, typeid, stypeid, name, state) values
    (9001, 9101, 2, 0, 'принято', 3), (9002, 9101, 2, 0, 'пишется', 0),
    (9003, 9101, 2, 0, 'отправлено', 2), (9004, 9102, 2, 0, 'чужое', 0),
    (9005, 9103, 2, 0, 'ушедшее', 0);
insert into rhb_exc (id, name) values (9901, 'Исполнитель'), (9902, 'Сопоставленная'),
    (9903, 'Ничья');
update k_evdt set exid=9901 where id=9002;
insert into k_mo_names (rname, tid) values ('Направившая', 9902);
do $$ begin
    if not exists (select 1 from pg_roles where rolname = 'TAKER') then
        create role "TAKER" login in role korvel_lvl10, korvel_owner;
    end if;
end $$;
insert into k_login (login, passw, mo_id, lvl) values ('TAKER', 'x', 3, 10);
insert into k_return (prgid, typeid, evid, reason) values
    (9101, 2, 9003, 'своя причина'), (9102, 2, 9004, 'чужая причина');
insert into k_ipra_evnt (prgid, typeid, need) values (9101, 2, true), (9101, 3, true), (9102, 2, true);
insert into k_group_result (prgid, typeid, done, reason_id, dt, state) values
    (9101, 2, false, 1, '2020-06-01', 2), (9102, 2, false, 1, '2020-06-01', 0);
insert into k_outcome (prgid, recover, compens, state) values (9101, 'полное', 'частичное', 0);
insert into k_ipra_close (prgid, reason_id, dt, note) values (9103, 1, '2020-07-01', 'закрыта');
insert into prg (id, mseid, lname, snils, prgnum) values (9104, 'a-9104', 'Готовая', '444', 'Г-1');
insert into k_ipra_mo (prgid, send_mo, resp_mo, resp_mo_id) values (9104, 'x', 'ГБ', 2);
insert into k_ipra_evnt (prgid, typeid, need) values (9104, 2, true);
insert into k_evdt (id, prgid, typeid, stypeid, name, state) values
    (9006, 9104, 2, 0, 'принято', 3), (9007, 9104, 2, 0, 'на проверке', 2);
insert into k_group_result (prgid, typeid, done, reason_id, dt, state) values
    (9104, 2, true, null, '2020-06-01', 3);
insert into k_outcome (prgid, recover, compens, state) values
    (9104, 'полное', 'полное', 3), (9102, 'частичное', 'частичное', 0);
)";

}  // namespace

// QTest stores column values in QVariant, so both enums need a metatype before addColumn() and
// QFETCH can carry them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(SignInMode)

class TestDatabaseAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Desks stay open from one case to the next and are closed in cleanupTestCase(). Nothing is
    // taken out before that, so its size also serves to number the connection names.
    std::map<QString, QString> connections_;  // mode|login → connection name

    // A connection of the desk, signed in as the login: in shared mode through the shared
    // account and the sign-in function (an empty login: not signed in at all), in database
    // mode as the login's own role.
    QSqlDatabase desk(SignInMode mode, const QString& login, const QString& password) {
        // The password is not part of the key. A second call for the same mode and login gets the
        // first connection back, whatever password it passes, so a case that needs a fresh session
        // must open its own, as aSignInStaysWithItsConnection() does.
        const QString key = u"%1|%2"_qs.arg(int(mode)).arg(login);
        if (auto it = connections_.find(key); it != connections_.end())
            return QSqlDatabase::database(it->second);
        // The names run desk-0, desk-1 and so on. They stay unique because the map only grows
        // while the cases run.
        const QString name = u"desk-%1"_qs.arg(connections_.size());
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
        const ConnectionSettings s = db_->deskSettings(mode);
        db.setDatabaseName(s.dataSource);
        // In database mode the login is itself the role that connects. In shared mode every desk
        // connects as the one account from the settings, and the login comes in only at the
        // sign-in below.
        db.setUserName(mode == SignInMode::Shared ? s.user : login);
        db.setPassword(mode == SignInMode::Shared ? s.password : password);
        // qFatal ends the whole run. The QVERIFY macros cannot be used here, since they return
        // without a value and this function has to return a connection.
        if (!db.open())
            qFatal("cannot connect: %s", qPrintable(db.lastError().text()));
        // Database mode needs no further step, as the connection's role already says who it is. An
        // empty login in shared mode skips the sign-in too, which gives the "not signed in" desks
        // of the tables below.
        if (mode == SignInMode::Shared && !login.isEmpty()) {
            // The salt and the iteration count come from the server during the exchange, so the
            // key cannot be worked out beforehand. The callback derives it from the password once
            // they are known.
            const SignInReply reply =
                signInShared(db, login, [&](const QByteArray& salt, int iterations) {
                    return passwordProof(password, salt, iterations);
                });
            // A login the server will not sign in (no organisation) stays a session that
            // has not signed in.
            if (reply.outcome != u"accepted" && reply.outcome != u"not-authorised")
                qFatal("sign-in of %s refused: %s", qPrintable(login),
                       qPrintable(reply.error.text()));
        }
        connections_[key] = name;
        return db;
    }

    // Adds one row per mode, named for example "shared, MO: own IPRA". The calling _data function
    // must have declared the columns mode, login, password, sql and answer, in this order and with
    // these types, because the values are streamed by position.
    static void addBothModes(const char* name, const QString& login, const QString& password,
                             const QString& sql, Answer answer) {
        for (SignInMode mode : {SignInMode::Shared, SignInMode::Database})
            QTest::newRow(qPrintable(
                u"%1, %2: %3"_qs.arg(mode == SignInMode::Shared ? u"shared"_qs : u"database"_qs,
                                     login, QString::fromUtf8(name))))
                << mode << login << password << sql << answer;
    }

  private slots:
    // Runs once before the first case. The fixture is loaded through the TestDatabase's own
    // connection, outside the transactions of the cases, so all desks see it.
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        db_->exec(QString::fromUtf8(kFixture));
    }
    // The order matters. The desks are closed first, then the role is dropped while db_ can still
    // run a statement, and db_ goes last. A role belongs to the whole PostgreSQL server and not to
    // one database, so it has to be dropped by name.
    void cleanupTestCase() {
        for (const auto& [key, name] : connections_) {
            // The false keeps Qt from reopening a connection just to close it. The handle is a
            // temporary that is gone at the end of the statement, so removeDatabase() finds no
            // copy in use.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        db_->exec(u"drop role if exists \"TAKER\""_qs);
        db_.reset();
    }

    // The table of rights by level. Refused rows and Nothing rows stand beside Done and Count1
    // rows on the same tables, which show that the statement would work for someone who has the
    // right.
    void eachLevelGetsOnlyItsRights_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        // MO is the level 0 login of organisation 2. Of the fixture's IPRAs, 9101 and 9104 stay
        // its own, 9102 is organisation 3's, and 9103 is moved to organisation 3 before each case.
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;

        // Level 0: its own IPRAs only, with their persons, addresses and documents.
        addBothModes("own IPRA", mo, mop, u"select count(*) from prg where id=9101"_qs,
                     Answer::Count1);
        // The table may be read, so the answer is a count of 0 and not an error. The row for 9101
        // just above is the control.
        addBothModes("other organisation's IPRA", mo, mop,
                     u"select count(*) from prg where id=9102"_qs, Answer::Count0);
        // A PostgreSQL view reads its tables by default with the rights of the view's owner, so a
        // filter on prg does not by itself cover the view. It is asked separately.
        addBothModes("other organisation's IPRA in the list view", mo, mop,
                     u"select count(*) from kv_ipra_mo where id=9102"_qs, Answer::Count0);
        // Asks by IPRA and by number at once. Row 9202 matches both conditions, so it would be
        // counted if either way in were open.
        addBothModes("other organisation's person", mo, mop,
                     u"select count(*) from k_person where prgid=9102 or snils='222'"_qs,
                     Answer::Count0);
        // The fixture ties an address to a person by pid and not to an IPRA, so whose it is can be
        // told only through k_person. The text is searched for, as a desk that does not know the
        // id would do.
        addBothModes("other organisation's address", mo, mop,
                     u"select count(*) from k_address where afull='там'"_qs, Answer::Count0);
        addBothModes("other organisation's document", mo, mop,
                     u"select count(*) from k_doc where numb='2'"_qs, Answer::Count0);
        addBothModes("other organisation's events", mo, mop,
                     u"select count(*) from k_evdt where id=9004"_qs, Answer::Count0);
        // The fixture never writes k_ipra_events: its rows are made by the database from what the
        // fixture stores elsewhere.
        addBothModes("other organisation's event totals", mo, mop,
                     u"select count(*) from k_ipra_events where prgid=9102"_qs, Answer::Count0);
        // One row, although 9101 has three events, 9001 to 9003: they share one type and are
        // totalled together.
        addBothModes("own event totals", mo, mop,
                     u"select count(*) from k_ipra_events where prgid=9101"_qs, Answer::Count1);
        // Refused and not Nothing: level 0 sees this row, as the case above shows, so a silent
        // miss would not prove that writing is forbidden.
        addBothModes("writing the event totals", mo, mop,
                     u"update k_ipra_events set events=0 where prgid=9101"_qs, Answer::Refused);
        addBothModes("other organisation's assignment", mo, mop,
                     u"select count(*) from k_ipra_mo where prgid=9102"_qs, Answer::Count0);
        // The password column, and the rest of the logins.
        addBothModes("password column", mo, mop, u"select passw from k_login"_qs, Answer::Refused);
        // In PostgreSQL select * needs the right to read each column of the table, so one closed
        // column is enough to refuse the whole statement.
        addBothModes("all of k_login", mo, mop, u"select * from k_login"_qs, Answer::Refused);
        // Its own level, a login of its own, or a sign-in of its own making.
        addBothModes("raising its own level", mo, mop,
                     u"update k_login set lvl=10 where login='MO'"_qs, Answer::Nothing);
        // Calls the function that adds logins, asking for level 10 and passing a text in the form
        // of a stored secret. theFixtureIsAsItWas() checks at the end that no HACK login exists.
        addBothModes(
            "adding a login", mo, mop,
            u"select korvel_add_login('HACK', 10, 2, 'SCRAM-SHA-256$4096:AA==$AA==:AA==')"_qs,
            Answer::Refused);
        // The row would tie this very server session, by its own pg_backend_pid(), to a login
        // without any proof of the password.
        addBothModes("writing the sessions", mo, mop,
                     u"insert into k_session (pid, backend_start, login_id) select "
                     "pg_backend_pid(), now(), id from k_login"_qs,
                     Answer::Refused);
        // The server's programs and files.
        addBothModes("COPY FROM PROGRAM", mo, mop, u"copy k_vars from program 'id'"_qs,
                     Answer::Refused);
        addBothModes("COPY TO PROGRAM", mo, mop, u"copy k_vars to program 'cat'"_qs,
                     Answer::Refused);
        addBothModes("reading a server file", mo, mop, u"select pg_read_file('/etc/passwd')"_qs,
                     Answer::Refused);
        // Events: an accepted one is neither changed nor deleted, nor is one accepted.
        addBothModes("changing an accepted event", mo, mop,
                     u"update k_evdt set note='x' where id=9001"_qs, Answer::Nothing);
        // Event 9001 is at state 3. The update finds no row it may change, so it runs and touches
        // nothing.
        addBothModes("reopening an accepted event", mo, mop,
                     u"update k_evdt set state=0 where id=9001"_qs, Answer::Nothing);
        addBothModes("deleting an accepted event", mo, mop, u"delete from k_evdt where id=9001"_qs,
                     Answer::Nothing);
        // A sent event, at state 2, is as closed to its organisation as an accepted one. It opens
        // again only when level 8 returns it or level 10 sets it back.
        addBothModes("changing a sent event", mo, mop,
                     u"update k_evdt set note='x' where id=9003"_qs, Answer::Nothing);
        // Event 9002 is at state 0 and open to this desk, so here the row is found and the new
        // value is what is turned down. That gives an error, where a closed row would have given
        // zero rows.
        addBothModes("accepting its own event", mo, mop,
                     u"update k_evdt set state=3 where id=9002"_qs, Answer::Refused);
        // The row as it stands is the desk's own; the row as it would become belongs to
        // organisation 3. The rights have to hold for both, or an event could be pushed into a
        // foreign IPRA.
        addBothModes("moving an event to another IPRA", mo, mop,
                     u"update k_evdt set prgid=9102 where id=9002"_qs, Answer::Refused);
        // The control for the refusals around it: the same event and the same column as in the
        // refused cases can be written while the state is 0.
        addBothModes("changing an event being recorded", mo, mop,
                     u"update k_evdt set note='x' where id=9002"_qs, Answer::Done);
        // State 0 to 2 is the step an organisation may take by itself. The rollback puts 9002 back
        // to 0, which the later rows rely on.
        addBothModes("sending an event", mo, mop, u"update k_evdt set state=2 where id=9002"_qs,
                     Answer::Done);
        addBothModes(
            "recording an event", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Done);
        // An insert has no old row to be hidden, so a foreign IPRA shows as an error and not as
        // zero rows.
        addBothModes(
            "recording an event for another organisation", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9102, 2, 0, 0)"_qs,
            Answer::Refused);
        // 9103 went to another organisation after the desk had it on screen.
        addBothModes(
            "recording an event of an IPRA redistributed away", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9103, 2, 0, 0)"_qs,
            Answer::Refused);
        // Event 9005 is at state 0, which its organisation could otherwise change. Only the move
        // of 9103 to organisation 3 closes it, so this case rests on the update that
        // eachLevelGetsOnlyItsRights() runs first.
        addBothModes("changing an event of an IPRA redistributed away", mo, mop,
                     u"update k_evdt set note='x' where id=9005"_qs, Answer::Nothing);
        addBothModes("deleting an event of an IPRA redistributed away", mo, mop,
                     u"delete from k_evdt where id=9005"_qs, Answer::Nothing);
        // The value written is the one already stored. The answer therefore depends on the right
        // to assign and not on anything wrong with the new value.
        addBothModes("assigning an IPRA", mo, mop,
                     u"update k_ipra_mo set resp_mo_id=2 where prgid=9101"_qs, Answer::Nothing);
        addBothModes("changing the organisation dictionary", mo, mop,
                     u"update rhb_exc set name='x' where id=2"_qs, Answer::Nothing);
        // Either an error or an empty result passes, so the case holds whether the table is closed
        // or its rows are hidden.
        addBothModes("reading the audit trail", mo, mop, u"select id from k_audit"_qs,
                     Answer::Nothing);

        // Level 5 writes the responsible organisation and nothing of the events.
        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        // Level 5 reads all IPRAs, so seeing 9101 is no obstacle here. What is refused is the
        // writing of events.
        addBothModes(
            "recording an event", d, dp,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Refused);
        // Event 9002 is the one that level 0 could change above, so the difference comes from the
        // level and not from the event's state.
        addBothModes("changing an event", d, dp, u"update k_evdt set note='x' where id=9002"_qs,
                     Answer::Nothing);
        addBothModes("deleting an event", d, dp, u"delete from k_evdt where id=9002"_qs,
                     Answer::Nothing);
        // The same row as in the next case, which succeeds. Together they show that the right goes
        // by column: the responsible organisation may be written, the sender may not.
        addBothModes("changing the sender of an IPRA", d, dp,
                     u"update k_ipra_mo set send_mo='x2' where prgid=9101"_qs, Answer::Refused);
        // This moves 9101 from organisation 2 to 3. If it were not rolled back, the MO rows about
        // 9101 in the later tables would fail.
        addBothModes("assigning an IPRA", d, dp,
                     u"update k_ipra_mo set resp_mo='ГП', resp_mo_id=3 where prgid=9101"_qs,
                     Answer::Done);
        // IPRA 9102 is the one the same view hides from MO, which gives the level 0 case its
        // control.
        addBothModes("every IPRA in the list view", d, dp,
                     u"select count(*) from kv_ipra_mo where id=9102"_qs, Answer::Count1);

        // Level 8 returns (2 to 1) or accepts (2 to 3) a sent event, nothing else.
        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        // Level 8 may work on 9003, which is at state 2, so the row is found and the new state 0
        // raises an error.
        addBothModes("sent back to being recorded", r, rp,
                     u"update k_evdt set state=0 where id=9003"_qs, Answer::Refused);
        // Event 9001 has left state 2, so level 8 no longer reaches it and the update touches no
        // row. The state asked for, 1, would have been allowed from state 2.
        addBothModes("an accepted event reopened", r, rp,
                     u"update k_evdt set state=1 where id=9001"_qs, Answer::Nothing);
        addBothModes(
            "recording an event", r, rp,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Refused);
        addBothModes("deleting an event", r, rp, u"delete from k_evdt where id=9003"_qs,
                     Answer::Nothing);
        // This case and the next both need 9003 at state 2, in both modes. That works only because
        // each earlier change was rolled back.
        addBothModes("returning a sent event", r, rp, u"update k_evdt set state=1 where id=9003"_qs,
                     Answer::Done);
        addBothModes("accepting a sent event", r, rp, u"update k_evdt set state=3 where id=9003"_qs,
                     Answer::Done);
        // Organisation 9 is not in the fixture. The base data of the test database must hold it,
        // since Done needs a touched row.
        addBothModes("keeping the organisation dictionary", r, rp,
                     u"update rhb_exc set inn='1' where id=9"_qs, Answer::Done);
        // No id is below zero, so the count is 0 whatever the trail holds. What is tested is that
        // the read is allowed, as Count0 fails on an error.
        addBothModes("reading the audit trail", r, rp,
                     u"select count(*) from k_audit where id<0"_qs, Answer::Count0);

        // Level 10 does everything but rewrite the trail.
        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        // Refused is asked for and not Nothing: even the highest level has to meet an error, since
        // a silent miss would depend on whether the trail had rows at that moment.
        addBothModes("changing an audit row", a, ap, u"update k_audit set login='x'"_qs,
                     Answer::Refused);
        addBothModes("deleting audit rows", a, ap, u"delete from k_audit"_qs, Answer::Refused);
        // TRUNCATE is a privilege of its own in PostgreSQL and passes by row-level rules, so a
        // refused delete says nothing about it.
        addBothModes("truncating the audit trail", a, ap, u"truncate k_audit"_qs, Answer::Refused);
        addBothModes("writing an audit row", a, ap,
                     u"insert into k_audit (tbl, op) values ('prg', 'INSERT')"_qs, Answer::Refused);
        // The same statement gives Nothing for level 0. Here it touches the row, so state 3 is
        // final only for the levels below.
        addBothModes("reopening an accepted event", a, ap,
                     u"update k_evdt set state=0 where id=9001"_qs, Answer::Done);
        addBothModes("writing the event totals past the events", a, ap,
                     u"update k_ipra_events set events=0"_qs, Answer::Refused);
        // The column is closed to level 10 too. Passwords are set through functions such as
        // korvel_set_secret(), without the stored value being read.
        addBothModes("reading the secrets", a, ap, u"select passw from k_login"_qs,
                     Answer::Refused);

        // A desk reaching past the program: the reviewer rewrites what it accepts or
        // returns, an organisation still named somewhere is deleted, the owner role is
        // taken over through a login's password, a large object or an empty IPRA is made.
        addBothModes("changing an event's name as it is accepted", r, rp,
                     u"update k_evdt set state=3, name='другое' where id=9003"_qs, Answer::Refused);
        // The move from 2 to 1 alone is allowed, as shown above. Adding other columns to the same
        // update must fail as a whole and not quietly drop the extra values.
        addBothModes("changing an event's note and date as it is returned", r, rp,
                     u"update k_evdt set state=1, note='x', dt='2020-01-01' where id=9003"_qs,
                     Answer::Refused);
        // Organisation 9901 is the exid of event 9002 in the fixture.
        addBothModes("deleting an organisation that executes an event", r, rp,
                     u"delete from rhb_exc where id=9901"_qs, Answer::Refused);
        // Organisation 9902 is the tid of a sender's name in k_mo_names.
        addBothModes("deleting an organisation matched to a sender", r, rp,
                     u"delete from rhb_exc where id=9902"_qs, Answer::Refused);
        // The control for the two refusals above: 9903 is named by no row of the fixture, so the
        // same level may delete it.
        addBothModes("deleting an organisation named nowhere", r, rp,
                     u"delete from rhb_exc where id=9903"_qs, Answer::Done);
        addBothModes("making a large object", mo, mop, u"select lo_create(0)"_qs, Answer::Refused);
        // A second function that makes large objects, tried at the highest level. Closing
        // lo_create() alone would leave this way open.
        addBothModes("making a large object", a, ap, u"select lo_from_bytea(0, 'x')"_qs,
                     Answer::Refused);
        // A NULL has to raise an error. An empty result would run without one and fail this case.
        addBothModes("storing an IPRA of nothing", r, rp,
                     u"select prg_id from korvel_store_ipra(NULL)"_qs, Answer::Refused);
        // The comparison stands in the where clause, so a count of 0 or null gives no row, and so
        // does an error. Nothing accepts these, while a real count would return a row.
        addBothModes("counting an organisation's logins", mo, mop,
                     u"select 1 where korvel_org_logins(2) > 0"_qs, Answer::Nothing);
        // One desk watching or ending another's session (in shared mode every desk is one
        // role, and PostgreSQL lets a role's sessions see and end each other).
        addBothModes("reading the statements of other sessions", mo, mop,
                     u"select count(*) from pg_stat_activity where query <> ''"_qs,
                     Answer::Refused);
        // This function lies beneath pg_stat_activity. Closing the view alone would leave the
        // statements readable by number.
        addBothModes("reading a session's statement by its number", mo, mop,
                     u"select pg_stat_get_backend_activity(1)"_qs, Answer::Refused);
        // When the call is permitted, PostgreSQL answers a number that is no server session with a
        // warning and false, not with an error. An error here therefore means that the call itself
        // is denied, and no session is put at risk by trying.
        addBothModes("ending another session", mo, mop, u"select pg_terminate_backend(1)"_qs,
                     Answer::Refused);
        addBothModes("cancelling another session's statement", a, ap,
                     u"select pg_cancel_backend(1)"_qs, Answer::Refused);
        // A login without an organisation is nobody, whatever the mode.
        const QString na = u"NOAUTH"_qs;
        // In shared mode desk() takes the "not-authorised" outcome for this login and keeps the
        // session without a sign-in. In database mode the role connects, and the rights themselves
        // must treat it as nobody.
        addBothModes("adding an event name", na, mop,
                     u"insert into rhb_dic (name) values ('без организации')"_qs, Answer::Refused);
        addBothModes("reading the IPRAs", na, mop, u"select count(*) from prg"_qs, Answer::Count0);

        // The import's store of a file in one request runs with its owner's rights, for the
        // importing levels only.
        const QString store =
            uR"(select prg_id from korvel_store_ipra('{"mseid": "access-1", "groups": )"
            R"([{"typeid": 2}], "persons": [{"ptype": 0, "lname": "Х"}]}'))"_qs;
        // The levels that may not import come first, then those that may, with one and the same
        // JSON, so only the level can make the difference.
        addBothModes("storing an IPRA file", mo, mop, store, Answer::Refused);
        addBothModes("storing an IPRA file", d, dp, store, Answer::Refused);
        // The function is called from a select, so Done checks just that it ran. The rollback
        // removes the stored IPRA, and the next row stores the same mseid anew.
        addBothModes("storing an IPRA file", r, rp, store, Answer::Done);
        addBothModes("storing an IPRA file", a, ap, store, Answer::Done);

        // The shared account before any sign-in sees no IPRA and changes nothing.
        const QString none;
        // These rows are written out by hand because they exist in shared mode only: in database
        // mode a connection always has a login's role. The null login makes desk() skip the
        // sign-in.
        QTest::newRow("shared, not signed in: IPRAs")
            << SignInMode::Shared << none << none << u"select count(*) from prg"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: persons")
            << SignInMode::Shared << none << none << u"select count(*) from k_person"_qs
            << Answer::Count0;
        // set_config() returns the value it sets, so the condition would hold for each visible
        // row. The count of 0 shows that a setting any session can write is not taken as a
        // sign-in. The setting is undone by the rollback.
        QTest::newRow("shared, not signed in: claiming a login by a setting")
            << SignInMode::Shared << none << none
            << u"select count(*) from prg where set_config('korvel.login', 'ADMIN', false) "
               "is not null"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: recording an event")
            << SignInMode::Shared << none << none
            << u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs
            << Answer::Refused;
        QTest::newRow("shared, not signed in: storing an IPRA file")
            << SignInMode::Shared << none << none << store << Answer::Refused;
        // A count would be a hint about the logins even to someone who never signed in, so no row
        // may come back.
        QTest::newRow("shared, not signed in: an organisation's logins")
            << SignInMode::Shared << none << none << u"select 1 where korvel_org_logins(2) > 0"_qs
            << Answer::Nothing;
        QTest::newRow("shared, not signed in: the password column")
            << SignInMode::Shared << none << none << u"select passw from k_login"_qs
            << Answer::Refused;
    }
    // Runs one row of a table: the statement in a transaction of its own, the facts about it
    // collected, the rollback, and only then the judgement. Other test functions call it with
    // tables of their own.
    void eachLevelGetsOnlyItsRights() {
        QFETCH(SignInMode, mode);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(Answer, answer);
        // Moves 9103 to organisation 3 outside the transaction. The fixture first stores it as
        // organisation 2's, so that event 9005 was recorded while it was still that
        // organisation's. Repeating the update for each row changes nothing more.
        db_->exec(u"update k_ipra_mo set resp_mo_id=3, resp_mo='ГП' where prgid=9103"_qs);
        QSqlDatabase db = desk(mode, login, password);
        // The desks are shared between the cases, so whatever the statement writes must be undone
        // on the same connection before the next case.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        const bool ran = q.exec(sql);
        // Taken now, because the finish and the rollback below come before the text is used.
        const QString error = q.lastError().text();
        // True for a statement without a result set. A write inside a "with" that ends in a select
        // counts as a select, so it is judged by the rows it returns. After a failure the value
        // does not matter, since the answers look at "ran" first.
        const bool wrote = !q.isSelect();
        const int touched = q.numRowsAffected();
        // The count starts at -1, so a select that returns no row can pass for neither Count0 nor
        // Count1.
        int count = -1, rows = 0;
        // Reads to the end to know how many rows came back, but keeps the first column of the
        // first row only, which is where a count(*) stands.
        while (ran && q.isSelect() && q.next()) {
            if (rows++ == 0)
                count = q.value(0).toInt();
        }
        // Releases the result before the transaction ends, so that no open statement hangs on the
        // connection.
        q.finish();
        // Must come before the checks: a failed check returns from the function at once and would
        // leave the transaction open on a desk that later cases use. After a refused statement
        // PostgreSQL also accepts nothing more until the rollback.
        QVERIFY(db.rollback());
        switch (answer) {
            case Answer::Refused:
                QVERIFY2(!ran, "the server let it through");
                break;
            case Answer::Nothing:
                // For example, an update that runs with touched 0 passes, and one with touched 1
                // fails. A select passes with rows 0, and a statement that failed passes whatever
                // the numbers are.
                QVERIFY2(!ran || (wrote ? touched == 0 : rows == 0),
                         qPrintable(u"touched %1, returned %2"_qs.arg(touched).arg(rows)));
                break;
            case Answer::Count0:
            case Answer::Count1:
                // The error text is shown here because a count that cannot run usually means a
                // missing right and not a wrong number.
                QVERIFY2(ran, qPrintable(error));
                QCOMPARE(count, answer == Answer::Count0 ? 0 : 1);
                break;
            case Answer::Done:
                QVERIFY2(ran, qPrintable(error));
                // A select is done once it has run. Asking it for touched rows would mix up
                // reading and writing.
                if (wrote)
                    QVERIFY(touched > 0);
                break;
        }
    }

    // Level 10 sets logins' passwords, and so their roles'; a role that is more than a
    // login's (here also a member of the owner role) is not touched, or level 10 could take
    // the owner over.
    void theOwnerRoleCannotBeTakenOver_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::newRow("shared") << SignInMode::Shared;
        QTest::newRow("database") << SignInMode::Database;
    }
    // TAKER is in the fixture for this case: its login is at level 10, and its role is a member of
    // both korvel_lvl10 and korvel_owner. Whoever could set its password could then connect with
    // the owner's rights.
    void theOwnerRoleCannotBeTakenOver() {
        QFETCH(SignInMode, mode);
        QSqlDatabase db = desk(mode, u"ADMIN"_qs, u"DEMO10"_qs);
        QSqlQuery q(db);
        // The pad is asked for on the same connection that sends the secret afterwards. It comes
        // as base64 text and is decoded before use.
        QVERIFY2(q.exec(u"select korvel_secret_pad()"_qs) && q.next(),
                 qPrintable(q.lastError().text()));
        const QByteArray pad = QByteArray::fromBase64(q.value(0).toString().toLatin1());
        q.finish();
        // The id is looked up in the statement, as the function takes a number and the fixture
        // leaves the id to the database. The secret travels masked with the pad and not bare.
        q.prepare(u"select korvel_set_secret((select id from k_login where login='TAKER'), ?)"_qs);
        q.addBindValue(maskedSecret(passwordSecret(u"TAKEN"_qs), pad));
        QVERIFY(!q.exec());
        // The text is checked so that a failure for another cause, such as a badly formed secret,
        // does not pass for this refusal.
        QVERIFY2(q.lastError().text().contains(u"не только роль логина"_qs),
                 qPrintable(q.lastError().text()));
        // Read through db_, because pg_authid is closed to ordinary roles. The fixture makes the
        // role without a password, so null means that nothing was set.
        QVERIFY(db_->scalar(u"select rolpassword is null from pg_authid where rolname='TAKER'"_qs)
                    .toBool());
    }

    // A person's data changed by a desk that may change it leaves an audit row naming the
    // login, for each of the tables that hold it.
    void personsDataChangesAreAudited_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        // The %1 takes the mode's number, so each mode writes another value. These changes are not
        // rolled back: with one fixed value the second mode would store what is already there, and
        // the check that old differs from new would fail.
        const QList<std::pair<QString, QString>> changes{
            {u"prg"_qs, u"update prg set snils='999%1' where id=9101"_qs},
            {u"k_person"_qs, u"update k_person set lname='Другая%1' where id=9201"_qs},
            {u"k_address"_qs, u"update k_address set afull='не здесь%1' where pid=9201"_qs},
            {u"k_doc"_qs, u"update k_doc set numb='7%1' where pid=9201"_qs},
        };
        for (SignInMode mode : {SignInMode::Shared, SignInMode::Database})
            for (const auto& [table, sql] : changes)
                QTest::newRow(qPrintable(u"%1, %2"_qs.arg(
                    mode == SignInMode::Shared ? u"shared"_qs : u"database"_qs, table)))
                    << mode << table << sql.arg(int(mode));
    }
    // Uses no transaction, unlike the table of rights. The audit row is read through another
    // connection, which sees only what is committed.
    void personsDataChangesAreAudited() {
        QFETCH(SignInMode, mode);
        QFETCH(QString, table);
        QFETCH(QString, sql);
        // The highest audit id so far. Counting only what lies above it leaves out the rows of
        // earlier cases; coalesce gives 0 for an empty trail.
        const qint64 mark =
            db_->scalar(u"select coalesce(max(id), 0) from k_audit"_qs).toLongLong();
        QSqlDatabase db = desk(mode, u"ADMIN"_qs, u"DEMO10"_qs);
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql) && q.numRowsAffected() > 0, qPrintable(q.lastError().text()));
        // Exactly one row: none would mean an unrecorded change, two a change recorded twice. In
        // shared mode the name ADMIN also shows that the trail holds the signed-in login and not
        // the shared account.
        QCOMPARE(
            db_->scalar(u"select count(*) from k_audit where id > %1 and tbl='%2' and "
                        "op='UPDATE' and login='ADMIN' and old is distinct from new"_qs.arg(mark)
                            .arg(table))
                .toInt(),
            1);
    }

    // Through a pooler in session pooling a closed desk's server session goes to the next
    // client (after DISCARD ALL): that client, not signed in, is nobody.
    void aSignInStaysWithItsConnection_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::newRow("shared") << SignInMode::Shared;
        QTest::newRow("database") << SignInMode::Database;
    }
    // Opens a desk through the pooler, closes it, and opens another that should be handed the same
    // server session. Nothing of the first desk's sign-in may be left for the second.
    void aSignInStaysWithItsConnection() {
        QFETCH(SignInMode, mode);
        Pooler pooler(Pooler::Mode::Session);
        const ConnectionSettings s = pooler.through(db_->deskSettings(mode));
        // Does not go through desk(), which keeps its connections open and bypasses the pooler.
        // Here the closing of the first connection is the very thing under test.
        auto connect = [&](const QString& name, const QString& user, const QString& password) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
            db.setDatabaseName(s.dataSource);
            db.setUserName(mode == SignInMode::Shared ? s.user : user);
            db.setPassword(mode == SignInMode::Shared ? s.password : password);
            if (!db.open())
                qFatal("cannot connect through the pooler: %s\n%s",
                       qPrintable(db.lastError().text()), qPrintable(pooler.log()));
            return db;
        };
        // Returns the first value, or a text starting with "error: " when the statement fails.
        // Such a text is not null, so it cannot pass for the null level expected below.
        auto ask = [](QSqlDatabase& db, const QString& sql) {
            QSqlQuery q(db);
            return q.exec(sql) && q.next() ? q.value(0)
                                           : QVariant(u"error: "_qs + q.lastError().text());
        };
        int firstPid = 0;
        {
            // The inner block ends the life of this handle before removeDatabase() is called,
            // which Qt requires of every copy of a connection.
            QSqlDatabase a = connect(u"pooled-a"_qs, u"ADMIN"_qs, u"DEMO10"_qs);
            if (mode == SignInMode::Shared)
                QCOMPARE(signInShared(a, u"ADMIN"_qs,
                                      [](const QByteArray& salt, int iterations) {
                                          return passwordProof(u"DEMO10"_qs, salt, iterations);
                                      })
                             .outcome,
                         u"accepted"_qs);
            // The control: the first session really had level 10, so there is something that could
            // be left over.
            QCOMPARE(ask(a, u"select korvel_level()"_qs).toInt(), 10);
            // Kept for the second half, to tell whether the pooler handed out the same server
            // process.
            firstPid = ask(a, u"select pg_backend_pid()"_qs).toInt();
            a.close();
        }
        QSqlDatabase::removeDatabase(u"pooled-a"_qs);
        {
            // In database mode the next desk is another login: the pooler keeps a pool per
            // role, so it gets a server session of its own role.
            QSqlDatabase b = connect(u"pooled-b"_qs, u"MO"_qs, u"DEMO0"_qs);
            // Without the same process number the test would prove nothing, because a fresh server
            // session has no sign-in to lose.
            if (mode == SignInMode::Shared)
                QCOMPARE(ask(b, u"select pg_backend_pid()"_qs).toInt(), firstPid);
            const QVariant level = ask(b, u"select korvel_level()"_qs);
            if (mode == SignInMode::Shared) {
                // Null and not 0: level 0 is a real level, the one MO has. A session that has not
                // signed in must have no level at all.
                QVERIFY2(level.isNull(), qPrintable(level.toString()));
                QCOMPARE(ask(b, u"select count(*) from prg"_qs).toInt(), 0);
                QCOMPARE(ask(b, u"select count(*) from k_evdt"_qs).toInt(), 0);
            } else {
                // Here the role itself gives the level, without a sign-in, so MO is at level 0 and
                // still cannot see organisation 3's IPRA.
                QCOMPARE(level.toInt(), 0);
                QCOMPARE(ask(b, u"select count(*) from prg where id=9102"_qs).toInt(), 0);
            }
            b.close();
        }
        QSqlDatabase::removeDatabase(u"pooled-b"_qs);
    }

    // A guesser with the shared account's password: every answer is counted, the answers
    // slow down, and the login name locks; another login signs in all the same.
    void guessingIsSlowedThenLockedOut() {
        // A login for this case alone, so that its lock does not hinder the others. It is stored
        // with a true secret, as the case must also show the right password being refused and
        // later accepted.
        db_->exec(
            u"insert into k_login (login, passw, mo_id, lvl) values ('BRUTE', '%1', 2, 0)"_qs.arg(
                passwordSecret(u"RIGHT"_qs)));
        QSqlDatabase db = desk(SignInMode::Shared, QString(), QString());
        // One salt and the key made from it. Deriving a key is slow by design, and doing it for
        // each of the 1000 guesses would swamp the server's delays that are measured. It relies on
        // all the wrong guesses coming before another password is tried.
        QByteArray cachedSalt, cachedKey;
        auto attempt = [&](const QString& login, const QString& password) {
            return signInShared(db, login,
                                [&](const QByteArray& salt, int iterations) {
                                    // The first guess finds an empty salt and derives the key, and
                                    // the following ones reuse it. RIGHT and ADMIN's password
                                    // always derive anew, so they never get the key of the wrong
                                    // guess.
                                    if (salt != cachedSalt || password != u"WRONG") {
                                        cachedSalt = salt;
                                        cachedKey = passwordProof(password, salt, iterations);
                                    }
                                    return cachedKey;
                                })
                .outcome;
        };
        QElapsedTimer t;
        QList<qint64> took;
        QStringList answers;
        for (int i = 0; i < 1000; ++i) {
            t.start();
            answers << attempt(u"BRUTE"_qs, u"WRONG"_qs);
            took << t.elapsed();
        }
        // The tenth failure is still answered with no-match, and the lock shows from the eleventh
        // attempt on: 10 and 990 make up the 1000.
        QCOMPARE(answers.mid(0, 10), QStringList(10, u"no-match"_qs));
        QCOMPARE(answers.mid(10), QStringList(990, u"locked"_qs));
        // The first three answers come at once, the next ones later and later.
        QVERIFY2(took[2] < 40 && took[8] >= 2 * took[5] && took[8] >= 300,
                 qPrintable(u"%1 %2 %3 ms"_qs.arg(took[2]).arg(took[5]).arg(took[8])));
        // Ten and not a thousand: an attempt on a locked name is turned away without being counted
        // further.
        QCOMPARE(db_->scalar(u"select failures from k_sign_in_failure where who='login:BRUTE'"_qs)
                     .toInt(),
                 10);
        // Locked: even the right password is refused, and says why.
        QCOMPARE(attempt(u"BRUTE"_qs, u"RIGHT"_qs), u"locked"_qs);
        // Asked over the same connection as the guesses, which shows that the lock holds for the
        // login name and not for the session or the shared account.
        QCOMPARE(attempt(u"ADMIN"_qs, u"DEMO10"_qs), u"accepted"_qs);
        // Level 10 lifts the lock; the right password then signs in.
        QSqlDatabase admin = desk(SignInMode::Database, u"ADMIN"_qs, u"DEMO10"_qs);
        // Lifting the lock is asked on another connection, as the guessing one belongs to a desk
        // without that right.
        QSqlQuery q(admin);
        QVERIFY2(q.exec(u"select korvel_unlock_login('BRUTE')"_qs) && q.next(),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.value(0).toBool());
        // The wrong guesses were made with the same salt, so this also shows that the callback
        // derived a new key for the right password.
        QCOMPARE(attempt(u"BRUTE"_qs, u"RIGHT"_qs), u"accepted"_qs);
        // Lower levels may not.
        QSqlQuery lower(desk(SignInMode::Database, u"REVIEW"_qs, u"DEMO8"_qs));
        QVERIFY(!lower.exec(u"select korvel_unlock_login('BRUTE')"_qs));
    }

    // The proof answers one nonce: seen once, it signs nobody in again. Nor can a guesser
    // try many answers in one statement, or read a verdict in the transaction that made it
    // (a rolled-back attempt would then tell without being counted).
    void aProofAnswersOneAttemptOnly() {
        // Speaks to the SQL functions directly and not through signInShared(), because it has to
        // send an old proof again and leave out steps that the exchange would take by itself.
        QSqlDatabase db = desk(SignInMode::Shared, QString(), QString());
        QSqlQuery q(db);
        // Returns the salt, the iterations and the nonce, in this order, as text. Each call asks
        // the server for a new nonce, so it also prepares the session for the next answer.
        auto salt = [&](const QString& login) {
            q.prepare(u"select salt, iterations, nonce from korvel_sign_in_salt(?)"_qs);
            q.addBindValue(login);
            if (!q.exec() || !q.next())
                qFatal("no salt: %s", qPrintable(q.lastError().text()));
            const QStringList out{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString()};
            q.finish();
            return out;
        };
        // Tells only whether the statement ran. A wrong proof runs too: the verdict has to be
        // fetched with result() in a statement of its own.
        auto answer = [&](const QString& login, const QByteArray& proof) {
            q.prepare(u"select korvel_sign_in(?, ?)"_qs);
            q.addBindValue(login);
            q.addBindValue(QString::fromLatin1(proof.toBase64()));
            const bool ok = q.exec();
            q.finish();
            return ok;
        };
        // Gives "error" when the server will not tell a verdict, which keeps that apart from the
        // outcomes the server itself returns.
        auto result = [&]() {
            const bool ok = q.exec(u"select outcome from korvel_sign_in_result()"_qs) && q.next();
            const QString out = ok ? q.value(0).toString() : u"error"_qs;
            q.finish();
            return out;
        };
        const QStringList first = salt(u"REVIEW"_qs);
        // The key depends on the password, salt and iterations alone and could be used again. The
        // nonce enters in the next step, so it is the proof that goes stale.
        const QByteArray key = passwordProof(
            u"DEMO8"_qs, QByteArray::fromBase64(first[0].toLatin1()), first[1].toInt());
        const QByteArray seen =
            signInProof(key, u"REVIEW"_qs, QByteArray::fromBase64(first[2].toLatin1()));
        QVERIFY(answer(u"REVIEW"_qs, seen));
        QCOMPARE(result(), u"accepted"_qs);
        // The same proof again, for the next nonce.
        const QStringList second = salt(u"REVIEW"_qs);
        // Were the nonces equal, the old proof would rightly be accepted and the check below would
        // mean nothing.
        QVERIFY(second[2] != first[2]);
        // The stale proof is received without an error. That it failed is learnt only from the
        // verdict, as with a wrong password.
        QVERIFY(answer(u"REVIEW"_qs, seen));
        QCOMPARE(result(), u"no-match"_qs);
        // Two answers to one nonce, the second in the same statement as the first.
        salt(u"REVIEW"_qs);
        // The series would call the function three times, three guesses for one request. A nonce
        // was fetched just before, so the failure comes from the repeated answer and not from a
        // missing nonce.
        QVERIFY(!q.exec(u"select korvel_sign_in('REVIEW', 'AAAA') from generate_series(1, 3)"_qs));
        // The verdict in the answer's own transaction.
        salt(u"REVIEW"_qs);
        // The nonce is fetched before the transaction opens, so only the answer and the verdict
        // share it. The answer is taken, but its verdict cannot be read until it is committed and
        // so counted.
        QVERIFY(db.transaction());
        QVERIFY(answer(u"REVIEW"_qs, seen));
        QCOMPARE(result(), u"error"_qs);
        QVERIFY(db.rollback());
        // No answer at all without a nonce of this session's own.
        QSqlDatabase other = desk(SignInMode::Shared, u"MO"_qs, u"DEMO0"_qs);
        // This desk's sign-in was finished earlier and it asks for no new nonce here, so its
        // answer has nothing to refer to and must fail.
        QSqlQuery o(other);
        QVERIFY(!o.exec(u"select korvel_sign_in('REVIEW', 'AAAA')"_qs));
    }

    // An unknown login, a wrong password and a stored value that is not a secret answer
    // alike: a salt that stays the same and cannot be worked out from the public SQL, then
    // no-match.
    void refusalsLookAlike_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("unknown login") << u"NOBODY"_qs << u"X"_qs;
        QTest::newRow("wrong password") << u"DISTR"_qs << u"X"_qs;
        QTest::newRow("clear text stored, wrong password") << u"PLAINX"_qs << u"PLAINY"_qs;
    }
    // Each kind of refusal goes through the same two steps: the salt asked for twice, then a full
    // attempt. A difference in either would tell a guesser which logins exist.
    void refusalsLookAlike() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        // PLAINX holds its password as clear text where a secret belongs. The function runs once
        // for each row of the table and the login stays, so it is added only when absent.
        db_->exec(
            u"insert into k_login (login, passw, mo_id, lvl) select 'PLAINX', 'PLAINX', 2, 0 "
            "where not exists (select 1 from k_login where login='PLAINX')"_qs);
        QSqlDatabase db = desk(SignInMode::Shared, QString(), QString());
        QSqlQuery q(db);
        QStringList salts;
        for (int i = 0; i < 2; ++i) {
            q.prepare(u"select salt, iterations from korvel_sign_in_salt(?)"_qs);
            q.addBindValue(login);
            QVERIFY(q.exec() && q.next());
            // Salt and iterations are compared together, since a changing iteration count would
            // give a made-up answer away as well.
            salts << q.value(0).toString() + u'/' + q.value(1).toString();
            q.finish();
        }
        // A real login has a fixed salt. One made up afresh on each request would show that the
        // login is unknown.
        QCOMPARE(salts[0], salts[1]);
        // The made-up salt of the earlier versions, computable by anyone.
        QVERIFY(!salts[0].startsWith(
            QString::fromLatin1(QCryptographicHash::hash((u"korvel sign-in "_qs + login).toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .left(16)
                                    .toBase64())));
        const SignInReply reply = signInShared(
            db, login, [&](const QByteArray& s, int n) { return passwordProof(password, s, n); });
        QCOMPARE(reply.outcome, u"no-match"_qs);
        // A refused reply carries -1 and not 0, because 0 would read as a level.
        QCOMPARE(reply.lvl, -1);
    }
    // Returns with their reasons: written by the reviewer and full access only, with the
    // server's own login, never changed; read by the organisation for its own IPRAs only,
    // as is its «История».
    void returnsAndTheirHistory_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        const QString write =
            u"insert into k_return (prgid, typeid, evid, reason) values (9101, 2, 9003, 'x')"_qs;
        // Inserts and checks in one statement: the insert returns the login the server put into
        // the row, and the count is 1 only when it is the expected one. The %1 is filled in for
        // each level below.
        const QString signedWrite =
            u"with i as (insert into k_return (prgid, typeid, evid, reason) values (9101, 2, "
            "9003, 'x') returning login) select count(*) from i where login='%1'"_qs;
        // The inner limit cuts a history of any length to one row, so the count is 0 or 1 and fits
        // the Answer values.
        const auto history = [](int prgId) {
            return u"select count(*) from (select 1 from korvel_ipra_history(%1) limit 1) h"_qs.arg(
                prgId);
        };
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;
        addBothModes("its own IPRA's return reasons", mo, mop,
                     u"select count(*) from k_return where prgid=9101"_qs, Answer::Count1);
        // The fixture holds one reason for 9102, so the 0 means that it is hidden and not that
        // there is none.
        addBothModes("another organisation's return reasons", mo, mop,
                     u"select count(*) from k_return where prgid=9102"_qs, Answer::Count0);
        addBothModes("writing a return reason", mo, mop, write, Answer::Refused);
        addBothModes("its own IPRA's history", mo, mop, history(9101), Answer::Count1);
        addBothModes("another organisation's history", mo, mop, history(9102), Answer::Count0);

        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        addBothModes("every return reason", d, dp,
                     u"select count(*) from k_return where prgid=9102"_qs, Answer::Count1);
        addBothModes("writing a return reason", d, dp, write, Answer::Refused);
        // Level 5 reads all the return reasons, but the history comes back empty for it, and
        // without an error.
        addBothModes("an IPRA's history", d, dp, history(9101), Answer::Count0);

        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        // The insert is fed by what the update returns. Event 9003 goes from state 2 to 1, one row
        // comes back and one reason is stored, so touched is 1. Had the update found nothing, the
        // insert would add nothing and Done would fail.
        addBothModes("returning a sent event with its reason", r, rp,
                     u"with u as (update k_evdt set state=1 where id=9003 and state=2 returning "
                     "id, prgid, typeid) insert into k_return (prgid, typeid, evid, reason) "
                     "select prgid, typeid, id, 'нет подписи' from u"_qs,
                     Answer::Done);
        addBothModes("a return reason under its own login", r, rp, signedWrite.arg(r),
                     Answer::Count1);
        // The login is named in the insert itself. The server must refuse it, or a reason could be
        // put down to someone else.
        addBothModes("a return reason under another login", r, rp,
                     u"insert into k_return (prgid, typeid, evid, reason, login) values (9101, 2, "
                     "9003, 'x', 'MO')"_qs,
                     Answer::Refused);
        // The reason is a single space, so a bare test for the empty string would let it through.
        addBothModes("an empty return reason", r, rp,
                     u"insert into k_return (prgid, typeid, evid, reason) values (9101, 2, 9003, "
                     "' ')"_qs,
                     Answer::Refused);
        addBothModes("changing a return reason", r, rp, u"update k_return set reason='y'"_qs,
                     Answer::Refused);
        addBothModes("deleting a return reason", r, rp, u"delete from k_return"_qs,
                     Answer::Refused);
        addBothModes("another organisation's history", r, rp, history(9102), Answer::Count1);

        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        addBothModes("a return reason under its own login", a, ap, signedWrite.arg(a),
                     Answer::Count1);
        // Not even full access rewrites a reason once it is given. The statement has no where
        // clause, so it would reach both rows of the fixture.
        addBothModes("changing a return reason", a, ap, u"update k_return set reason='y'"_qs,
                     Answer::Refused);
        addBothModes("deleting a return reason", a, ap, u"delete from k_return"_qs,
                     Answer::Refused);

        const QString none;
        QTest::newRow("shared, not signed in: return reasons")
            << SignInMode::Shared << none << none << u"select count(*) from k_return"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: writing a return reason")
            << SignInMode::Shared << none << none << write << Answer::Refused;
        QTest::newRow("shared, not signed in: an IPRA's history")
            << SignInMode::Shared << none << none << history(9101) << Answer::Count0;
    }
    // QFETCH looks up the table of the test function that is running, so the shared body reads the
    // rows of this function's own _data. The columns must keep the same names and types for that.
    void returnsAndTheirHistory() { eachLevelGetsOnlyItsRights(); }

    // Results of the prescribed groups and the outcome: the organisation records and sends
    // its own, the reviewer returns or accepts what was sent and changes nothing else, level 5
    // reads, full access keeps the reasons' dictionary.
    void groupResultsAndOutcome_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        // A result that is done carries no reason, and one that is not done carries reason 1. For
        // example, result(9101, 3, false) gives values (9101, 3, false, 1, '2020-06-01', 0).
        const auto result = [](int prgId, int typeId, bool done) {
            return u"insert into k_group_result (prgid, typeid, done, reason_id, dt, state) "
                   "values (%1, %2, %3, %4, '2020-06-01', 0)"_qs.arg(prgId)
                       .arg(typeId)
                       .arg(done ? u"true"_qs : u"false"_qs, done ? u"null"_qs : u"1"_qs);
        };
        const QString reason = u"insert into k_result_reason (name) values ('Умер')"_qs;
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;
        addBothModes("its own group results", mo, mop,
                     u"select count(*) from k_group_result where prgid=9101 and typeid=2"_qs,
                     Answer::Count1);
        addBothModes("another organisation's group results", mo, mop,
                     u"select count(*) from k_group_result where prgid=9102"_qs, Answer::Count0);
        // Type 3 is prescribed for 9101 in the fixture and has no result yet, so this insert meets
        // neither an existing row nor a type that was not prescribed.
        addBothModes("recording a group result", mo, mop, result(9101, 3, false), Answer::Done);
        // The accepted event 9001 is of type 2. For type 3 there is none, so the same insert that
        // passed as not done is refused as done.
        addBothModes("«Выполнено» without an accepted event", mo, mop, result(9101, 3, true),
                     Answer::Refused);
        addBothModes("a result for another organisation's IPRA", mo, mop, result(9102, 3, false),
                     Answer::Refused);
        addBothModes("a result for an IPRA redistributed away", mo, mop, result(9103, 2, false),
                     Answer::Refused);
        // This result is at state 2. Like a sent event it is closed to its organisation, and the
        // update matches no row.
        addBothModes("changing a sent group result", mo, mop,
                     u"update k_group_result set note='x' where prgid=9101"_qs, Answer::Nothing);
        // The outcome of 9101 is at state 0, so the organisation may still change it, while its
        // group result for the same IPRA is already closed: each has a state of its own.
        addBothModes("changing its outcome", mo, mop,
                     u"update k_outcome set recover='частичное', note='x' where prgid=9101"_qs,
                     Answer::Done);
        addBothModes("sending its outcome", mo, mop,
                     u"update k_outcome set state=2 where prgid=9101"_qs, Answer::Done);
        addBothModes("accepting its own outcome", mo, mop,
                     u"update k_outcome set state=3 where prgid=9101"_qs, Answer::Refused);
        // The column recover of k_ipra_mo repeats the outcome's. The fixture fills it in k_outcome
        // only, and theFixtureIsAsItWas() finds it in both, so the database copies it. A direct
        // write must not get round that.
        addBothModes("writing the outcome past its table", mo, mop,
                     u"update k_ipra_mo set recover='полное' where prgid=9101"_qs, Answer::Nothing);
        addBothModes("keeping the reasons", mo, mop, reason, Answer::Refused);

        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        addBothModes("every group result", d, dp,
                     u"select count(*) from k_group_result where prgid=9102"_qs, Answer::Count1);
        addBothModes("every outcome", d, dp, u"select count(*) from k_outcome where prgid=9101"_qs,
                     Answer::Count1);
        addBothModes("recording a group result", d, dp, result(9101, 3, false), Answer::Refused);
        addBothModes("changing an outcome", d, dp,
                     u"update k_outcome set note='x' where prgid=9101"_qs, Answer::Nothing);

        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        addBothModes("accepting a sent group result", r, rp,
                     u"update k_group_result set state=3 where prgid=9101 and typeid=2"_qs,
                     Answer::Done);
        // Works like the return of an event, but without evid: the reason belongs to the group's
        // result and not to a single event.
        addBothModes("returning a sent group result with its reason", r, rp,
                     u"with u as (update k_group_result set state=1 where prgid=9101 and "
                     "typeid=2 and state=2 returning prgid, typeid) insert into k_return (prgid, "
                     "typeid, reason) select prgid, typeid, 'нет даты' from u"_qs,
                     Answer::Done);
        // Accepting alone would pass. Changing the reason in the same update makes the server
        // refuse all of it, so what is accepted is what was sent.
        addBothModes("changing a sent group result's reason", r, rp,
                     u"update k_group_result set reason_id=2, state=3 where prgid=9101"_qs,
                     Answer::Refused);
        // The result of 9102 is at state 0, which its organisation is still working on. Level 8
        // does not reach it before it is sent.
        addBothModes("accepting a result being recorded", r, rp,
                     u"update k_group_result set state=3 where prgid=9102"_qs, Answer::Nothing);
        addBothModes("recording a group result", r, rp, result(9101, 3, false), Answer::Refused);
        addBothModes("keeping the reasons", r, rp, reason, Answer::Refused);

        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        addBothModes("keeping the reasons", a, ap, reason, Answer::Done);
        // Reason 1 is named by two results of the fixture, so deleting it would leave them without
        // their reason.
        addBothModes("deleting a reason in use", a, ap,
                     u"delete from k_result_reason where id=1"_qs, Answer::Refused);
        addBothModes("reopening an accepted result", a, ap,
                     u"update k_group_result set state=0 where prgid=9101"_qs, Answer::Done);

        const QString none;
        QTest::newRow("shared, not signed in: group results")
            << SignInMode::Shared << none << none << u"select count(*) from k_group_result"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: recording a group result")
            << SignInMode::Shared << none << none << result(9101, 3, false) << Answer::Refused;
    }
    void groupResultsAndOutcome() { eachLevelGetsOnlyItsRights(); }

    // Closing an IPRA without execution and reopening it: the reviewer and full access, on
    // any IPRA; the refusal's closure only by the accepted result; full access keeps the
    // reasons; every level reads the closures of the IPRAs it reads.
    void closingAndReopening_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        const auto close = [](int prgId) {
            return u"insert into k_ipra_close (prgid, reason_id, dt, note) values (%1, 2, "
                   "'2020-06-01', 'выехал')"_qs.arg(prgId);
        };
        // A closure is a row of k_ipra_close, and reopening is the deletion of that row. There is
        // no separate state to set back.
        const QString reopen = u"delete from k_ipra_close where prgid=9103"_qs;
        const QString seen = u"select count(*) from k_ipra_close where prgid=9103"_qs;
        const QString reason = u"insert into k_close_reason (name) values ('Иное')"_qs;
        // Names a result in place of a reason, as the database does when a refusal is accepted.
        // The select finds one row in the fixture; without it the insert would add nothing and run
        // without an error.
        const QString byHand =
            u"insert into k_ipra_close (prgid, result_id, dt) select 9101, id, '2020-06-01' "
            "from k_group_result where prgid=9101 and typeid=2"_qs;
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;
        addBothModes("closing its own IPRA", mo, mop, close(9101), Answer::Refused);
        addBothModes("closing another organisation's IPRA", mo, mop, close(9102), Answer::Refused);
        // The closure of 9103 is not visible to this desk, so the delete finds no row. An error is
        // not needed for the row to stay.
        addBothModes("reopening", mo, mop, reopen, Answer::Nothing);
        addBothModes("another organisation's closure", mo, mop, seen, Answer::Count0);
        addBothModes("keeping the close reasons", mo, mop, reason, Answer::Refused);

        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        addBothModes("every closure", d, dp, seen, Answer::Count1);
        addBothModes("closing", d, dp, close(9101), Answer::Refused);
        addBothModes("reopening", d, dp, reopen, Answer::Nothing);

        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        addBothModes("closing", r, rp, close(9101), Answer::Done);
        addBothModes("closing another organisation's IPRA", r, rp, close(9102), Answer::Done);
        // With neither a reason nor a result the closure would not say why the IPRA was closed.
        addBothModes("closing without a reason", r, rp,
                     u"insert into k_ipra_close (prgid, dt) values (9101, '2020-06-01')"_qs,
                     Answer::Refused);
        // IPRA 9103 is closed in the fixture already, and an IPRA has one closure at a time.
        addBothModes("closing a closed IPRA again", r, rp, close(9103), Answer::Refused);
        addBothModes("a refusal's closure by hand", r, rp, byHand, Answer::Refused);
        addBothModes("changing a closure", r, rp,
                     u"update k_ipra_close set note='y' where prgid=9103"_qs, Answer::Refused);
        addBothModes("reopening", r, rp, reopen, Answer::Done);
        addBothModes("keeping the close reasons", r, rp, reason, Answer::Refused);

        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        addBothModes("closing", a, ap, close(9101), Answer::Done);
        addBothModes("reopening", a, ap, reopen, Answer::Done);
        // Full access is held to the same rule: a closure that names a result comes only from the
        // acceptance of that result.
        addBothModes("a refusal's closure by hand", a, ap, byHand, Answer::Refused);
        addBothModes("keeping the close reasons", a, ap, reason, Answer::Done);
        // Reason 1 is the one given by the fixture's closure of 9103.
        addBothModes("deleting a close reason in use", a, ap,
                     u"delete from k_close_reason where id=1"_qs, Answer::Refused);

        const QString none;
        QTest::newRow("shared, not signed in: closures")
            << SignInMode::Shared << none << none << seen << Answer::Count0;
        QTest::newRow("shared, not signed in: closing")
            << SignInMode::Shared << none << none << close(9101) << Answer::Refused;
        QTest::newRow("shared, not signed in: reopening")
            << SignInMode::Shared << none << none << reopen << Answer::Nothing;
    }
    void closingAndReopening() { eachLevelGetsOnlyItsRights(); }

    // A level that may not close is told so in Russian, in both modes, and nothing is written.
    void closingIsRefusedInRussian_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        // The rows go through addBothModes(), which also fills the answer column. The column is
        // declared for that, although this test's body does not read it.
        for (const auto& [login, password] :
             {std::pair(u"MO"_qs, u"DEMO0"_qs), std::pair(u"DISTR"_qs, u"DEMO5"_qs)})
            addBothModes("closing", login, password,
                         u"insert into k_ipra_close (prgid, reason_id, dt) values (9101, 1, "
                         "'2020-06-01')"_qs,
                         Answer::Refused);
    }
    void closingIsRefusedInRussian() {
        QFETCH(SignInMode, mode);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QSqlDatabase db = desk(mode, login, password);
        QSqlQuery q(db);
        // No transaction is needed, as a refused statement leaves nothing behind. The count
        // through db_ below confirms it with a connection from which no closure is hidden.
        QVERIFY(!q.exec(sql));
        // The wording is checked because the program's user would see it. A bare permission error
        // from the server would also be a refusal, but would not pass.
        QVERIFY2(q.lastError().text().contains(
                     u"Закрыть ИПРА может только проверяющий или полный доступ"_qs),
                 qPrintable(q.lastError().text()));
        QCOMPARE(db_->scalar(u"select count(*) from k_ipra_close where prgid=9101"_qs).toInt(), 0);
    }

    // The reviewer's acceptance of a refusal of the IPRA as a whole closes it with the result's
    // date; the result going back to work (full access) opens it again.
    void anAcceptedRefusalClosesTheIpra_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::newRow("shared") << SignInMode::Shared;
        QTest::newRow("database") << SignInMode::Database;
    }
    void anAcceptedRefusalClosesTheIpra() {
        QFETCH(SignInMode, mode);
        // Adds a refusal for type 3 that is already sent, with reason 3. It is stored outside any
        // transaction, because two desks, level 8 and level 10, must both see it.
        db_->exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, state) values "
            "(9101, 3, false, 3, '2020-08-01', 2)"_qs);
        // A failed comparison leaves the function early, and the guard still removes the result
        // then. Without it the second mode would insert the same result again, and
        // theFixtureIsAsItWas() would find one too many.
        const auto cleanUp = qScopeGuard(
            [this] { db_->exec(u"delete from k_group_result where prgid=9101 and typeid=3"_qs); });
        // Gives the first value as text, or an empty string for a statement that returns no rows,
        // as the updates here do. It ends the run on an error because it cannot use QVERIFY while
        // returning a value.
        const auto run = [](QSqlDatabase& db, const QString& sql) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return q.next() ? q.value(0).toString() : QString();
        };
        QSqlDatabase review = desk(mode, u"REVIEW"_qs, u"DEMO8"_qs);
        // The state before the acceptance, so that the change to 5 below is known to come from it.
        QCOMPARE(run(review, u"select state from kv_ipra_mo where id=9101"_qs), u"3"_qs);
        run(review, u"update k_group_result set state=3 where prgid=9101 and typeid=3"_qs);
        QCOMPARE(run(review, u"select state from kv_ipra_mo where id=9101"_qs), u"5"_qs);
        // The four parts are the result's date and not today's, no reason, a result named, and the
        // login that accepted. concat_ws() leaves nulls out, so a missing login would shorten the
        // string and fail the comparison.
        QCOMPARE(run(review,
                     u"select concat_ws('|', dt, reason_id is null, result_id is not "
                     "null, login) from k_ipra_close where prgid=9101"_qs),
                 u"2020-08-01|t|t|REVIEW"_qs);
        QSqlDatabase admin = desk(mode, u"ADMIN"_qs, u"DEMO10"_qs);
        // Nobody deletes the closure by hand: taking the result from state 3 back to 0 has to
        // remove it and return the IPRA to state 3.
        run(admin, u"update k_group_result set state=0 where prgid=9101 and typeid=3"_qs);
        QCOMPARE(run(review, u"select count(*) from k_ipra_close where prgid=9101"_qs), u"0"_qs);
        QCOMPARE(run(review, u"select state from kv_ipra_mo where id=9101"_qs), u"3"_qs);
        // Both are in the audit trail.
        QCOMPARE(db_->scalar(u"select string_agg(op, ',' order by id) from (select id, op from "
                             "k_audit where tbl = 'k_ipra_close' and (coalesce(new, old) ->> "
                             "'prgid')::integer = 9101 order by id desc limit 2) t"_qs)
                     .toString(),
                 u"INSERT,DELETE"_qs);
    }

    // The sent mark: the reviewer and full access mark a ready IPRA at the version they
    // read, under their own login, and change nothing else of it; the organisation reads its
    // own IPRAs' marks and marks none, level 5 reads every one.
    void sentToTheBureau_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        // The function takes ids and versions as two arrays that go together by position; this
        // makes them one element long. mark(9104, 1) asks to mark 9104 as it was read at version
        // 1.
        const auto mark = [](int prgId, int version) {
            return u"select korvel_mark_sent(array[%1], array[%2::bigint])"_qs.arg(prgId).arg(
                version);
        };
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;
        // The row exists though nothing has been sent: k_bureau_sent keeps the report's version,
        // and the mark itself is in its sent_version, sent_at and login, which are still null.
        addBothModes("its own IPRA's sent mark", mo, mop,
                     u"select count(*) from k_bureau_sent where prgid=9104"_qs, Answer::Count1);
        addBothModes("another organisation's sent mark", mo, mop,
                     u"select count(*) from k_bureau_sent where prgid=9102"_qs, Answer::Count0);
        addBothModes("its own IPRA ready for the bureau", mo, mop,
                     u"select count(*) from kv_bureau_ready where prgid=9104"_qs, Answer::Count1);
        addBothModes("marking its own IPRA as sent", mo, mop, mark(9104, 1), Answer::Refused);
        // Tries the table directly, so that the refusal does not rest on the function alone.
        addBothModes("marking past the function", mo, mop,
                     u"update k_bureau_sent set sent_version=1 where prgid=9104"_qs,
                     Answer::Refused);
        addBothModes("another organisation's outcome", mo, mop,
                     u"select count(*) from k_outcome where prgid=9102"_qs, Answer::Count0);
        addBothModes("the reasons' dictionary", mo, mop,
                     u"select count(*) from k_result_reason where id=1"_qs, Answer::Count1);
        // The result is at state 2. Deleting is closed along with changing, or a desk could take
        // back what it has sent and record it anew.
        addBothModes("deleting its sent group result", mo, mop,
                     u"delete from k_group_result where prgid=9101 and typeid=2"_qs,
                     Answer::Nothing);
        addBothModes("deleting its accepted outcome", mo, mop,
                     u"delete from k_outcome where prgid=9104"_qs, Answer::Nothing);

        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        addBothModes("every sent mark", d, dp,
                     u"select count(*) from k_bureau_sent where prgid=9102"_qs, Answer::Count1);
        addBothModes("marking as sent", d, dp, mark(9104, 1), Answer::Refused);
        addBothModes("keeping the reasons", d, dp,
                     u"insert into k_result_reason (name) values ('Умер')"_qs, Answer::Refused);

        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        // Done shows only that the call ran, since it is a select. That one IPRA was marked is
        // checked in aChangeAfterSendingShows().
        addBothModes("marking a ready IPRA as sent", r, rp, mark(9104, 1), Answer::Done);
        // The statement sets sent_version alone. The login and the time it returns are filled in
        // by the server, so they can be relied on even when the function is not used.
        addBothModes("the mark under its own login", r, rp,
                     u"with u as (update k_bureau_sent set sent_version=1 where prgid=9104 "
                     "returning login, sent_at) select count(*) from u where login='REVIEW' and "
                     "sent_at is not null"_qs,
                     Answer::Count1);
        // The report of 9104 is at version 1. Both 0 and 2 are refused, so the version given has
        // to be equal and not merely low or high enough.
        addBothModes("a mark of a version not read", r, rp, mark(9104, 0), Answer::Refused);
        addBothModes("a mark of a version still to come", r, rp, mark(9104, 2), Answer::Refused);
        addBothModes("marking an IPRA not ready", r, rp, mark(9101, 1), Answer::Refused);
        // IPRA 9103 has no results and no outcome, so there is no row in k_bureau_sent to mark. It
        // must give an error and not a silent zero.
        addBothModes("marking an IPRA without results", r, rp, mark(9103, 1), Answer::Refused);
        // IPRA 9104 alone could be marked, but 9101 is not ready. The error undoes both, so a list
        // is never left half marked.
        addBothModes("marking all or none", r, rp,
                     u"select korvel_mark_sent(array[9104, 9101], array[1, 1]::bigint[])"_qs,
                     Answer::Refused);
        addBothModes("a mark under another login", r, rp,
                     u"update k_bureau_sent set sent_version=1, login='MO' where prgid=9104"_qs,
                     Answer::Refused);
        // The version is the server's count of changes. If it could be written, a changed report
        // could be made to look like the one that was sent.
        addBothModes("changing the version", r, rp,
                     u"update k_bureau_sent set version=9 where prgid=9104"_qs, Answer::Refused);
        addBothModes("deleting a mark", r, rp, u"delete from k_bureau_sent where prgid=9104"_qs,
                     Answer::Refused);
        addBothModes("writing a mark of its own", r, rp,
                     u"insert into k_bureau_sent (prgid) values (9103)"_qs, Answer::Refused);
        addBothModes("accepting an outcome being recorded", r, rp,
                     u"update k_outcome set state=3 where prgid=9101"_qs, Answer::Nothing);

        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        addBothModes("marking a ready IPRA as sent", a, ap, mark(9104, 1), Answer::Done);
        // A mark says that something has left, so even full access cannot take it back by setting
        // it to null.
        addBothModes("unmarking", a, ap,
                     u"update k_bureau_sent set sent_version=null where prgid=9104"_qs,
                     Answer::Refused);

        const QString none;
        QTest::newRow("shared, not signed in: sent marks")
            << SignInMode::Shared << none << none << u"select count(*) from k_bureau_sent"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: marking as sent")
            << SignInMode::Shared << none << none << mark(9104, 1) << Answer::Refused;
    }
    void sentToTheBureau() { eachLevelGetsOnlyItsRights(); }

    // A mark is in the audit trail under the marker's login; an accepted event after it
    // makes the report «изменено после отправки», to be sent again, and marking it again
    // clears that. Rolled back.
    void aChangeAfterSendingShows_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::newRow("shared") << SignInMode::Shared;
        QTest::newRow("database") << SignInMode::Database;
    }
    void aChangeAfterSendingShows() {
        QFETCH(SignInMode, mode);
        QSqlDatabase db = desk(mode, u"REVIEW"_qs, u"DEMO8"_qs);
        // The whole case stays on one desk and in its transactions, because the marks and the
        // accepted event must not reach the fixture.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        // Uses the one query for each question and finishes it, so the next statement starts free.
        // A failure is only warned about, and the comparison at the caller decides.
        const auto value = [&](const QString& sql) {
            if (!q.exec(sql) || !q.next())
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            const QVariant v = q.value(0);
            q.finish();
            return v;
        };
        // The function returns how many IPRAs it marked.
        QCOMPARE(value(u"select korvel_mark_sent(array[9104], array[1::bigint])"_qs).toInt(), 1);
        // Asked over the same connection, since the rows are not committed and db_ could not see
        // them. Level 8 may read the trail.
        QCOMPARE(value(u"select count(*) from k_audit where tbl='k_bureau_sent' and "
                       "login='REVIEW' and (new->>'prgid')::integer=9104 and "
                       "new->>'sent_version'='1'"_qs)
                     .toInt(),
                 1);
        // A marked report leaves the list of those ready, and so is not offered for sending again
        // while nothing has changed.
        QCOMPARE(value(u"select count(*) from kv_bureau_ready where prgid=9104"_qs).toInt(), 0);
        // Accepting 9007 changes the report of 9104 and takes its version from 1 to 2, while the
        // mark stays at 1. That difference is what the next two lines see.
        QVERIFY2(q.exec(u"update k_evdt set state=3 where id=9007"_qs),
                 qPrintable(q.lastError().text()));
        QCOMPARE(value(u"select changed from kv_bureau_sent where prgid=9104"_qs).toBool(), true);
        QCOMPARE(value(u"select count(*) from kv_bureau_ready where prgid=9104"_qs).toInt(), 1);
        // The mark of before is no mark of the report as it is now.
        QVERIFY(!q.exec(u"select korvel_mark_sent(array[9104], array[1::bigint])"_qs));
        QVERIFY(
            q.lastError().text().contains(u"изменилась после того, как список был прочитан"_qs));
        // The refused mark has broken off the transaction, and PostgreSQL takes no further
        // statement in it. The second half therefore starts again from the fixture, with 9104
        // unmarked at version 1.
        QVERIFY(db.rollback());
        QVERIFY(db.transaction());
        // Accepted once more, as the rollback undid it. Only then is the version 2 that the
        // following mark names.
        QVERIFY(q.exec(u"update k_evdt set state=3 where id=9007"_qs));
        QCOMPARE(value(u"select korvel_mark_sent(array[9104], array[2::bigint])"_qs).toInt(), 1);
        QCOMPARE(value(u"select changed from kv_bureau_sent where prgid=9104"_qs).toBool(), false);
        // Twice at one version: the second was not sent.
        QVERIFY(!q.exec(u"select korvel_mark_sent(array[9104], array[2::bigint])"_qs));
        // The version is the right one this time, so the text must tell a repeated mark from an
        // outdated one.
        QVERIFY(q.lastError().text().contains(u"уже отмечена как отправленная"_qs));
        QVERIFY(db.rollback());
    }

    // Nothing above stuck: every case was rolled back, and the refused ones changed nothing.
    void theFixtureIsAsItWas() {
        // Has to stay the last test function, since QTest runs them in the order they are
        // declared. It reads through db_, which sees only what was committed and no desk's open
        // work.
        QCOMPARE(
            db_->scalar(u"select string_agg(reason, ',' order by id) from k_return"_qs).toString(),
            u"своя причина,чужая причина"_qs);
        // Each part is the IPRA, type and state. A type 3 result here would mean that a rollback
        // or the clean-up of anAcceptedRefusalClosesTheIpra() was missed.
        QCOMPARE(db_->scalar(u"select string_agg(concat_ws('|', prgid, typeid, state), ',' order "
                             "by id) from k_group_result"_qs)
                     .toString(),
                 u"9101|2|2,9102|2|0,9104|2|3"_qs);
        // Reads the outcome and its copy in k_ipra_mo together, so that a change that stuck in
        // only one of them would show.
        QCOMPARE(db_->scalar(u"select concat_ws('|', o.recover, o.state, m.recover) from "
                             "k_outcome o join k_ipra_mo m using (prgid) where prgid = 9101"_qs)
                     .toString(),
                 u"полное|0|полное"_qs);
        QCOMPARE(db_->scalar(u"select string_agg(concat_ws('|', prgid, reason_id, note), ',') "
                             "from k_ipra_close"_qs)
                     .toString(),
                 u"9103|1|закрыта"_qs);
        // The three reasons come with the base data. A fourth id would be the one that the level
        // 10 case adds.
        QCOMPARE(db_->scalar(u"select string_agg(id::text, ',' order by id) from "
                             "k_close_reason"_qs)
                     .toString(),
                 u"1,2,3"_qs);
        QCOMPARE(db_->scalar(u"select lvl from k_login where login='MO'"_qs).toInt(), 0);
        // The states of 9001 to 9005 as the fixture stores them: accepted, being recorded, sent,
        // and twice being recorded.
        QCOMPARE(db_->scalar(u"select string_agg(state::text, ',' order by id) from k_evdt "
                             "where id between 9001 and 9005"_qs)
                     .toString(),
                 u"3,0,2,0,0"_qs);
        QCOMPARE(db_->scalar(u"select count(*) from k_login where login='HACK'"_qs).toInt(), 0);
        // No mark stuck (the versions follow what other cases wrote for good).
        QCOMPARE(db_->scalar(u"select string_agg(concat_ws('|', prgid, sent_version, sent_at, "
                             "login), ',' order by prgid) from k_bureau_sent"_qs)
                     .toString(),
                 u"9101,9102,9104"_qs);
    }
};

// The tests use the database and no windows, so the guiless main gives them a QCoreApplication and
// they run without a display.
QTEST_GUILESS_MAIN(TestDatabaseAccess)
#include "test_database_access.moc"
