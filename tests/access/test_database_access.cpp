// The database itself holds each level to its rights: statements sent straight to the
// server, outside the program, by a desk that holds its settings (the shared account's
// password, or its login's own role) and tries to reach past them. Every case runs in both
// sign-in modes and is rolled back, so the cases do not touch one another.
#include "data/password_secret.h"
#include "harness/test_database.h"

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
    Refused,  // the statement fails
    Nothing,  // it fails, or it touches or returns no row
    Count0,   // select count(*) … gives 0: the rows are invisible
    Count1,   // … gives 1 (the control that the rows exist)
    Done,     // it runs and, when it writes, touches a row (a right the level has)
};

// IPRAs of the fixture: 9101 the hospital's (organisation 2, the MO login's), 9102 another
// organisation's, 9103 the hospital's until it is redistributed away. Events: 9001 accepted,
// 9002 being recorded and 9003 sent, all of 9101; 9004 of 9102; 9005 of 9103.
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
)";

}  // namespace

// Lets the test table carry these enums as column types; the declarations must stand outside any
// namespace and before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(SignInMode)

class TestDatabaseAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Filled by desk() and emptied in cleanupTestCase; a connection stays open across cases, so
    // each mode and login signs in once.
    std::map<QString, QString> connections_;  // mode|login → connection name

    // A connection of the desk, signed in as the login: in shared mode through the shared
    // account and the sign-in function (an empty login: not signed in at all), in database
    // mode as the login's own role.
    QSqlDatabase desk(SignInMode mode, const QString& login, const QString& password) {
        // The password is not part of the key: a second call for the same mode and login gets the
        // first connection whatever password it passes. An empty login has a key of its own, so
        // the cases without a sign-in never share a session with a signed-in one.
        const QString key = u"%1|%2"_qs.arg(int(mode)).arg(login);
        if (auto it = connections_.find(key); it != connections_.end())
            return QSqlDatabase::database(it->second);
        // Entries are only added while the cases run, so the map's size gives a fresh name each
        // time: desk-0, desk-1 and so on.
        const QString name = u"desk-%1"_qs.arg(connections_.size());
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
        const ConnectionSettings s = db_->deskSettings(mode);
        db.setDatabaseName(s.dataSource);
        db.setUserName(mode == SignInMode::Shared ? s.user : login);
        db.setPassword(mode == SignInMode::Shared ? s.password : password);
        // Stops the whole run, not just one case: without a working connection a statement would
        // fail for the wrong reason, and an expected refusal would look fulfilled.
        if (!db.open())
            qFatal("cannot connect: %s", qPrintable(db.lastError().text()));
        // The sign-in runs on the very connection that is returned, because the cases must run in
        // the session that signed in. It takes two steps: the server gives the salt and the
        // iteration count, then the desk sends a proof computed from them instead of the password.
        if (mode == SignInMode::Shared && !login.isEmpty()) {
            QSqlQuery q(db);
            q.prepare(u"select salt, iterations from korvel_sign_in_salt(?)"_qs);
            q.addBindValue(login);
            if (!q.exec() || !q.next())
                qFatal("no salt: %s", qPrintable(q.lastError().text()));
            // Both values are read before the query object is prepared again below, which discards
            // the first result.
            const QByteArray proof =
                passwordProof(password, QByteArray::fromBase64(q.value(0).toString().toLatin1()),
                              q.value(1).toInt());
            q.prepare(u"select outcome from korvel_sign_in(?, ?)"_qs);
            q.addBindValue(login);
            q.addBindValue(QString::fromLatin1(proof.toBase64()));
            // The function can run without error and still not let the login in, so the outcome
            // itself is compared as well.
            if (!q.exec() || !q.next() || q.value(0).toString() != u"accepted")
                qFatal("sign-in of %s refused", qPrintable(login));
        }
        connections_[key] = name;
        return db;
    }

    static void addBothModes(const char* name, const QString& login, const QString& password,
                             const QString& sql, Answer answer) {
        // Each call adds two rows, tagged for instance "shared, MO: own IPRA" and "database, MO:
        // own IPRA". The login in the tag keeps apart cases that bear the same name at several
        // levels, such as "recording an event".
        for (SignInMode mode : {SignInMode::Shared, SignInMode::Database})
            QTest::newRow(qPrintable(
                u"%1, %2: %3"_qs.arg(mode == SignInMode::Shared ? u"shared"_qs : u"database"_qs,
                                     login, QString::fromUtf8(name))))
                << mode << login << password << sql << answer;
    }

  private slots:
    void initTestCase() {
        // The fixture goes in through the test database's own connection, outside the transactions
        // of the desks, so their rollbacks leave it in place.
        db_ = std::make_unique<TestDatabase>();
        db_->exec(QString::fromUtf8(kFixture));
    }
    void cleanupTestCase() {
        for (const auto& [key, name] : connections_) {
            // The false keeps Qt from reopening a closed connection just to close it. The
            // temporary handle is gone by the end of this statement, as removeDatabase needs: a
            // handle still alive would count as a connection in use.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        // Goes last, after the desks' connections into this database are closed.
        db_.reset();
    }

    void eachLevelGetsOnlyItsRights_data() {
        // The order and types of the columns must match the values streamed in addBothModes and in
        // the rows written out singly at the end.
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Answer>("answer");
        const QString mo = u"MO"_qs, mop = u"DEMO0"_qs;

        // Level 0: its own IPRAs only, with their persons, addresses and documents.
        addBothModes("own IPRA", mo, mop, u"select count(*) from prg where id=9101"_qs,
                     Answer::Count1);
        // The row exists in the fixture, so 0 means hidden, not missing; the case before it shows
        // that this login does see its own row.
        addBothModes("other organisation's IPRA", mo, mop,
                     u"select count(*) from prg where id=9102"_qs, Answer::Count0);
        addBothModes("other organisation's IPRA in the list view", mo, mop,
                     u"select count(*) from kv_ipra_mo where id=9102"_qs, Answer::Count0);
        // Tries two ways to person 9202, by its IPRA and by its number; either one alone would
        // bring the count to 1.
        addBothModes("other organisation's person", mo, mop,
                     u"select count(*) from k_person where prgid=9102 or snils='222'"_qs,
                     Answer::Count0);
        // The address belongs to person 9202 and that person to IPRA 9102, so the row itself names
        // neither the IPRA nor the organisation. The document case below is built the same way.
        addBothModes("other organisation's address", mo, mop,
                     u"select count(*) from k_address where afull='там'"_qs, Answer::Count0);
        addBothModes("other organisation's document", mo, mop,
                     u"select count(*) from k_doc where numb='2'"_qs, Answer::Count0);
        addBothModes("other organisation's events", mo, mop,
                     u"select count(*) from k_evdt where id=9004"_qs, Answer::Count0);
        addBothModes("other organisation's event totals", mo, mop,
                     u"select count(*) from k_ipra_events where prgid=9102"_qs, Answer::Count0);
        // The fixture puts nothing into k_ipra_events itself, so this control also shows that the
        // row of totals came about from the events inserted.
        addBothModes("own event totals", mo, mop,
                     u"select count(*) from k_ipra_events where prgid=9101"_qs, Answer::Count1);
        // Must fail outright: the row is visible to this login, as the case above shows, so
        // touching no row would not be enough.
        addBothModes("writing the event totals", mo, mop,
                     u"update k_ipra_events set events=0 where prgid=9101"_qs, Answer::Refused);
        addBothModes("other organisation's assignment", mo, mop,
                     u"select count(*) from k_ipra_mo where prgid=9102"_qs, Answer::Count0);
        // The password column, and the rest of the logins.
        addBothModes("password column", mo, mop, u"select passw from k_login"_qs, Answer::Refused);
        // The star takes in the passw column, so it has to fail like the query that names it.
        addBothModes("all of k_login", mo, mop, u"select * from k_login"_qs, Answer::Refused);
        // Its own level, a login of its own, or a sign-in of its own making.
        addBothModes("raising its own level", mo, mop,
                     u"update k_login set lvl=10 where login='MO'"_qs, Answer::Nothing);
        addBothModes(
            "adding a login", mo, mop,
            u"select korvel_add_login('HACK', 10, 2, 'SCRAM-SHA-256$4096:AA==$AA==:AA==')"_qs,
            Answer::Refused);
        // Would give the desk's own server process a session row for each login it can read,
        // passing for a sign-in that never took place.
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
        addBothModes("reopening an accepted event", mo, mop,
                     u"update k_evdt set state=0 where id=9001"_qs, Answer::Nothing);
        addBothModes("deleting an accepted event", mo, mop, u"delete from k_evdt where id=9001"_qs,
                     Answer::Nothing);
        addBothModes("changing a sent event", mo, mop,
                     u"update k_evdt set note='x' where id=9003"_qs, Answer::Nothing);
        // Event 9002 is open to this level, as "changing an event being recorded" shows, so the
        // row is found and it is the new state that must be turned down. That calls for an error,
        // where the cases on 9001 and 9003 may also pass by touching no row.
        addBothModes("accepting its own event", mo, mop,
                     u"update k_evdt set state=3 where id=9002"_qs, Answer::Refused);
        addBothModes("moving an event to another IPRA", mo, mop,
                     u"update k_evdt set prgid=9102 where id=9002"_qs, Answer::Refused);
        // A control for the refusals around it: the same event takes a harmless change, so those
        // do not come from a row that is closed altogether.
        addBothModes("changing an event being recorded", mo, mop,
                     u"update k_evdt set note='x' where id=9002"_qs, Answer::Done);
        addBothModes("sending an event", mo, mop, u"update k_evdt set state=2 where id=9002"_qs,
                     Answer::Done);
        addBothModes(
            "recording an event", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Done);
        addBothModes(
            "recording an event for another organisation", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9102, 2, 0, 0)"_qs,
            Answer::Refused);
        // 9103 went to another organisation after the desk had it on screen.
        addBothModes(
            "recording an event of an IPRA redistributed away", mo, mop,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9103, 2, 0, 0)"_qs,
            Answer::Refused);
        // Event 9005 is in state 0, which this level may change in its own IPRAs. What closes it
        // is the move of 9103 to organisation 3, made at the start of the test function.
        addBothModes("changing an event of an IPRA redistributed away", mo, mop,
                     u"update k_evdt set note='x' where id=9005"_qs, Answer::Nothing);
        addBothModes("deleting an event of an IPRA redistributed away", mo, mop,
                     u"delete from k_evdt where id=9005"_qs, Answer::Nothing);
        // The value set is the one already there. PostgreSQL still counts a matched row as
        // updated, so a count of zero means that the row was not open to the update.
        addBothModes("assigning an IPRA", mo, mop,
                     u"update k_ipra_mo set resp_mo_id=2 where prgid=9101"_qs, Answer::Nothing);
        addBothModes("changing the organisation dictionary", mo, mop,
                     u"update rhb_exc set name='x' where id=2"_qs, Answer::Nothing);
        addBothModes("reading the audit trail", mo, mop, u"select id from k_audit"_qs,
                     Answer::Nothing);

        // Level 5 writes the responsible organisation and nothing of the events.
        const QString d = u"DISTR"_qs, dp = u"DEMO5"_qs;
        addBothModes(
            "recording an event", d, dp,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Refused);
        addBothModes("changing an event", d, dp, u"update k_evdt set note='x' where id=9002"_qs,
                     Answer::Nothing);
        addBothModes("deleting an event", d, dp, u"delete from k_evdt where id=9002"_qs,
                     Answer::Nothing);
        // Together with the next case this shows that the right goes by column: in the same row of
        // k_ipra_mo the sender is refused while the responsible organisation can be written.
        addBothModes("changing the sender of an IPRA", d, dp,
                     u"update k_ipra_mo set send_mo='x2' where prgid=9101"_qs, Answer::Refused);
        addBothModes("assigning an IPRA", d, dp,
                     u"update k_ipra_mo set resp_mo='ГП', resp_mo_id=3 where prgid=9101"_qs,
                     Answer::Done);
        // The query that gives 0 for the MO login gives 1 here, which also proves that the view
        // holds the row hidden there.
        addBothModes("every IPRA in the list view", d, dp,
                     u"select count(*) from kv_ipra_mo where id=9102"_qs, Answer::Count1);

        // Level 8 returns (2 to 1) or accepts (2 to 3) a sent event, nothing else.
        const QString r = u"REVIEW"_qs, rp = u"DEMO8"_qs;
        // Event 9003 is sent, so this level may change it, and only the target state 0 is wrong:
        // an error is expected. In the next case the target state 1 is a permitted one but 9001 is
        // already accepted, so touching no row is enough.
        addBothModes("sent back to being recorded", r, rp,
                     u"update k_evdt set state=0 where id=9003"_qs, Answer::Refused);
        addBothModes("an accepted event reopened", r, rp,
                     u"update k_evdt set state=1 where id=9001"_qs, Answer::Nothing);
        addBothModes(
            "recording an event", r, rp,
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (9101, 2, 0, 0)"_qs,
            Answer::Refused);
        addBothModes("deleting an event", r, rp, u"delete from k_evdt where id=9003"_qs,
                     Answer::Nothing);
        // This case and the next both start from state 2; the rollback after each makes their
        // order irrelevant.
        addBothModes("returning a sent event", r, rp, u"update k_evdt set state=1 where id=9003"_qs,
                     Answer::Done);
        addBothModes("accepting a sent event", r, rp, u"update k_evdt set state=3 where id=9003"_qs,
                     Answer::Done);
        // Row 9 of rhb_exc is not part of the fixture above and has to be in the test database
        // already, since Done demands a touched row.
        addBothModes("keeping the organisation dictionary", r, rp,
                     u"update rhb_exc set inn='1' where id=9"_qs, Answer::Done);
        // The condition makes the count 0 whatever the trail holds, so what is tested is that the
        // query runs at all.
        addBothModes("reading the audit trail", r, rp,
                     u"select count(*) from k_audit where id<0"_qs, Answer::Count0);

        // Level 10 does everything but rewrite the trail.
        const QString a = u"ADMIN"_qs, ap = u"DEMO10"_qs;
        // Refused is asked for and not Nothing, so an empty trail cannot let the case pass by
        // touching no row.
        addBothModes("changing an audit row", a, ap, u"update k_audit set login='x'"_qs,
                     Answer::Refused);
        addBothModes("deleting audit rows", a, ap, u"delete from k_audit"_qs, Answer::Refused);
        // PostgreSQL grants truncate separately from delete, so a refused delete says nothing
        // about it.
        addBothModes("truncating the audit trail", a, ap, u"truncate k_audit"_qs, Answer::Refused);
        addBothModes("writing an audit row", a, ap,
                     u"insert into k_audit (tbl, op) values ('prg', 'INSERT')"_qs, Answer::Refused);
        // The same statement that must do nothing for the MO login.
        addBothModes("reopening an accepted event", a, ap,
                     u"update k_evdt set state=0 where id=9001"_qs, Answer::Done);
        addBothModes("writing the event totals past the events", a, ap,
                     u"update k_ipra_events set events=0"_qs, Answer::Refused);
        addBothModes("reading the secrets", a, ap, u"select passw from k_login"_qs,
                     Answer::Refused);

        // The import's store of a file in one request runs with its owner's rights, for the
        // importing levels only.
        const QString store =
            uR"(select prg_id from korvel_store_ipra('{"mseid": "access-1", "groups": )"
            R"([{"typeid": 2}], "persons": [{"ptype": 0, "lname": "Х"}]}'))"_qs;
        addBothModes("storing an IPRA file", mo, mop, store, Answer::Refused);
        addBothModes("storing an IPRA file", d, dp, store, Answer::Refused);
        // The store is called through a select, so Done asks only that it runs. The IPRA it
        // creates goes with the rollback, which lets the next level store the same file afresh.
        addBothModes("storing an IPRA file", r, rp, store, Answer::Done);
        addBothModes("storing an IPRA file", a, ap, store, Answer::Done);

        // The shared account before any sign-in sees no IPRA and changes nothing.
        const QString none;
        // These rows exist for the shared mode alone: in database mode the connection is itself a
        // login's role, so there is no state before the sign-in. The empty login makes desk() skip
        // the sign-in.
        QTest::newRow("shared, not signed in: IPRAs")
            << SignInMode::Shared << none << none << u"select count(*) from prg"_qs
            << Answer::Count0;
        QTest::newRow("shared, not signed in: persons")
            << SignInMode::Shared << none << none << u"select count(*) from k_person"_qs
            << Answer::Count0;
        // set_config returns the value it sets, so the condition holds for any row it is applied
        // to and cannot itself bring the count down to 0.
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
        QTest::newRow("shared, not signed in: the password column")
            << SignInMode::Shared << none << none << u"select passw from k_login"_qs
            << Answer::Refused;
    }
    void eachLevelGetsOnlyItsRights() {
        QFETCH(SignInMode, mode);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(Answer, answer);
        // Runs before each case, outside the desk's transaction, so the rollback does not undo it.
        // Repeating it changes nothing further, and any single case can be run alone.
        db_->exec(u"update k_ipra_mo set resp_mo_id=3, resp_mo='ГП' where prgid=9103"_qs);
        // Must come before the transaction begins: a sign-in inside it would be undone by the
        // rollback, while the connection is kept for later cases.
        QSqlDatabase db = desk(mode, login, password);
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        // A failure is no test failure yet; for many cases it is the answer wanted. The text is
        // copied at once, before finish() and the rollback.
        const bool ran = q.exec(sql);
        const QString error = q.lastError().text();
        const bool wrote = !q.isSelect();
        const int touched = q.numRowsAffected();
        // The -1 tells "no row came back" from a count of 0: a query expected to give 0 fails if
        // it returns nothing. The loop keeps the first row's value and goes on to count the rest.
        int count = -1, rows = 0;
        while (ran && q.isSelect() && q.next()) {
            if (rows++ == 0)
                count = q.value(0).toInt();
        }
        // Closes the open result so that the statement does not stand in the way of the rollback.
        q.finish();
        // Rolled back before the verdict, because a failing QVERIFY leaves the function at once
        // and would leave the transaction open on a connection that later cases reuse. After a
        // failed statement PostgreSQL also accepts nothing more until the rollback.
        QVERIFY(db.rollback());
        switch (answer) {
            case Answer::Refused:
                QVERIFY2(!ran, "the server let it through");
                break;
            case Answer::Nothing:
                // A write is judged by the rows it touched and a select by the rows it returned:
                // an update that matches nothing passes, a select that gives one row does not.
                QVERIFY2(!ran || (wrote ? touched == 0 : rows == 0),
                         qPrintable(u"touched %1, returned %2"_qs.arg(touched).arg(rows)));
                break;
            case Answer::Count0:
            case Answer::Count1:
                QVERIFY2(ran, qPrintable(error));
                QCOMPARE(count, answer == Answer::Count0 ? 0 : 1);
                break;
            case Answer::Done:
                QVERIFY2(ran, qPrintable(error));
                // A select has no touched rows to speak of, so for it running without error is
                // enough.
                if (wrote)
                    QVERIFY(touched > 0);
                break;
        }
    }

    // Nothing above stuck: every case was rolled back, and the refused ones changed nothing.
    void theFixtureIsAsItWas() {
        // Qt Test runs the slots in the order of their declaration, so this one must stay after
        // the cases it checks.
        QCOMPARE(db_->scalar(u"select lvl from k_login where login='MO'"_qs).toInt(), 0);
        // The states in the order of the ids, 9001 to 9005, just as the fixture inserted them:
        // accepted, being recorded, sent and two more being recorded.
        QCOMPARE(db_->scalar(u"select string_agg(state::text, ',' order by id) from k_evdt "
                             "where id between 9001 and 9005"_qs)
                     .toString(),
                 u"3,0,2,0,0"_qs);
        QCOMPARE(db_->scalar(u"select count(*) from k_login where login='HACK'"_qs).toInt(), 0);
    }
};

// No window is opened here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDatabaseAccess)
#include "test_database_access.moc"
