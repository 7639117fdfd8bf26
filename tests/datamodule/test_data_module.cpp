/*
 * Runs queries, commands, transactions and connection failures against a live server and checks
 * both the values returned and the error texts. The slots share one database, one data module and
 * its scratch query, and they run in the order declared. The table t, filled once with four rows,
 * serves the reading tests, so a test that writes makes a table of its own. Tests that need other
 * connection settings open a connection of their own beside the shared one.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "harness/faked_clock.h"
#include "harness/test_database.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

using namespace korvel;
using korvel::test::TestDatabase;

// The data module against a real PostgreSQL through psqlODBC.
class TestDataModule : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so that it is also destroyed first if cleanup never runs. The global dm
    // points at this object while the tests run.
    std::unique_ptr<Tdm> dm_;

    // The same query object serves many tests, so its text, filter and open state carry over from
    // one to the next. Set the text with sql() first, and leave it closed and unfiltered.
    Query& tmp() { return dm_->adoqTmp; }
    // Closing comes first because open() on a query that is still open keeps the old result,
    // whatever text has been set since.
    void sql(Query& q, const QString& text) {
        q.close();
        q.clearSql();
        q.addSql(text);
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        db_->exec(u"create table t(id int, name text, d date, b boolean, tid int)"_qs);
        // Each column has its edge cases: a null name, a null date, the two marker dates
        // 0001-01-01 (kEndless) and 1899-12-30 (kNoDate), and a tid that is zero, positive or
        // null. Other tests count on exactly these four rows.
        db_->exec(
            u"insert into t values (1,'один','2017-03-01',true,0), (2,'два',null,null,5), "
            "(3,null,'0001-01-01',false,7), (4,'четыре','1899-12-30',true,null)"_qs);
        dm_ = std::make_unique<Tdm>(db_->settings());
        // Constructing a Tdm sets the global dm; a test that makes another one has to put this
        // pointer back.
        QCOMPARE(dm, dm_.get());
    }
    // The module goes before the database it is connected to, and its destruction clears the
    // global pointer.
    void cleanupTestCase() {
        dm_.reset();
        QCOMPARE(dm, nullptr);
        db_.reset();
    }

    // With no current row a field still answers isNull(), but every conversion tried throws
    // instead of giving 0 or an empty text. A column the result does not have is a different
    // error, DbError, even when there are no rows.
    void emptyResultReadsNull() {
        Query& q = tmp();
        sql(q, u"select * from t where id=:id"_qs);
        q.setInteger(u"id"_qs, 999);
        q.open();
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.eof());
        QVERIFY(q.field(u"name"_qs).isNull());
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field(u"id"_qs).asInteger());
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field(u"name"_qs).asString());
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field(u"d"_qs).asDay());
        QVERIFY_THROWS_EXCEPTION(DbError, q.field(u"nosuchcolumn"_qs));
        q.close();
    }

    // A second open() without close() does nothing: the parameter is already 2, yet the row read
    // is still 1. Code that changes a parameter must therefore close the query before opening it
    // again.
    void reopeningKeepsFirstResult() {
        Query& q = tmp();
        sql(q, u"select * from t where id=:id"_qs);
        q.setInteger(u"id"_qs, 1);
        q.open();
        q.setInteger(u"id"_qs, 2);
        q.open();
        QCOMPARE(q.field(u"id"_qs).asInteger(), 1);
        q.close();
        q.open();
        QCOMPARE(q.field(u"id"_qs).asInteger(), 2);
        q.close();
    }

    void walkingRows() {
        Query& q = tmp();
        sql(q, u"select id from t order by id"_qs);
        q.open();
        QCOMPARE(q.recordCount(), 4);
        QList<int> seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.field(u"id"_qs).asInteger();
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4}));
        // Stepping past the end is harmless and leaves the query at eof.
        q.next();
        QVERIFY(q.eof());
        q.close();
        QVERIFY(!q.isOpen());
        QCOMPARE(q.recordCount(), 0);
    }

    // A misspelt parameter is refused when it is set, a forgotten one when the query opens, with
    // its name in the message. Values survive close(): 2 to 3 counts two rows, then changing only
    // hi to 4 counts three.
    void parametersAreCheckedAndKept() {
        Query& q = tmp();
        sql(q, u"select count(*) as n from t where id>=:lo and id<=:hi"_qs);
        QVERIFY_THROWS_EXCEPTION(DbError, q.setInteger(u"nosuch"_qs, 1));
        q.setInteger(u"lo"_qs, 2);
        try {
            q.open();
            QFAIL("an unset parameter must not run as NULL");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(u":hi"_qs), qPrintable(e.text()));
        }
        q.setInteger(u"hi"_qs, 3);
        q.open();
        QCOMPARE(q.field(u"n"_qs).asInteger(), 2);
        q.close();
        q.setInteger(u"hi"_qs, 4);  // lo keeps 2
        q.open();
        QCOMPARE(q.field(u"n"_qs).asInteger(), 3);
        q.close();
    }

    // Walks the four rows of t in order. NULL throws on conversion, while the marker dates of rows
    // 3 and 4 are ordinary values that come back as kEndless and kNoDate.
    void valuesAndConversions() {
        Query& q = tmp();
        sql(q, u"select * from t order by id"_qs);
        q.open();
        QCOMPARE(q.field(u"name"_qs).asString(), u"один"_qs);
        QCOMPARE(q.field(u"d"_qs).asDate(), QDate(2017, 3, 1));
        QCOMPARE(q.field(u"b"_qs).value().typeId(), int(QMetaType::Bool));
        QCOMPARE(q.field(u"b"_qs).asBoolean(), true);
        QCOMPARE(q.field(u"NAME"_qs).asString(), u"один"_qs);  // names are case-blind
        q.next();
        QVERIFY(q.field(u"d"_qs).isNull());
        QVERIFY(q.field(u"b"_qs).isNull());
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field(u"b"_qs).asBoolean());
        q.next();
        QVERIFY(q.field(u"name"_qs).isNull());
        QCOMPARE(q.field(u"d"_qs).asDay(), kEndless);
        QCOMPARE(q.field(u"b"_qs).asBoolean(), false);
        q.next();
        QCOMPARE(q.field(u"d"_qs).asDay(), kNoDate);
        QVERIFY(q.field(u"tid"_qs).isNull());
        q.close();

        // Text converts to an integer when it holds one, a leading blank allowed; otherwise the
        // message quotes the offending text.
        sql(q, u"select 'abc'::text as x, ' 42'::text as y"_qs);
        q.open();
        try {
            q.field(u"x"_qs).asInteger();
            QFAIL("text read as a number");
        } catch (const ConversionError& e) {
            QCOMPARE(e.text(), u"'abc' is not a valid integer value"_qs);
        }
        QCOMPARE(q.field(u"y"_qs).asInteger(), 42);
        q.close();
    }

    // Writes and reads four days under three date styles, twelve rows in all, with k running on so
    // that each row is found by its own key. The days include both markers and a leap day.
    void datesTravelAsDatesWhateverTheDateStyle() {
        db_->exec(u"create table dates(k int, d date)"_qs);
        const QList<std::pair<Day, QString>> cases = {
            {kNoDate, u"30.12.1899"_qs},
            {kEndless, u"01.01.0001"_qs},
            {dayOfDate(QDate(2017, 3, 1)), u"01.03.2017"_qs},
            {dayOfDate(QDate(2024, 2, 29)), u"29.02.2024"_qs}};
        int k = 0;
        for (const QString& style : {u"ISO, MDY"_qs, u"German, DMY"_qs, u"SQL, MDY"_qs}) {
            // The server's own setting, as a new connection meets it.
            db_->exec(u"alter database %1 set datestyle to '%2'"_qs.arg(db_->name(), style));
            // A database-level setting reaches only sessions started after it, hence a new module
            // for each style.
            Tdm other(db_->settings());
            Command ins(other.conPg, u"ins"_qs, u"insert into dates values (:k, :d)"_qs);
            // to_char shows what the server really stored. Comparing only the day read back would
            // miss a day and month swapped on the way in and swapped again on the way out.
            Query sel(other.conPg, u"sel"_qs,
                      u"select d, to_char(d,'DD.MM.YYYY') as txt from dates where k=:k"_qs);
            for (const auto& [day, text] : cases) {
                ins.setInteger(u"k"_qs, ++k);
                ins.setDay(u"d"_qs, day);
                ins.execute();
                sel.setInteger(u"k"_qs, k);
                sel.close();
                sel.open();
                QCOMPARE(sel.field(u"txt"_qs).asString(), text);
                QCOMPARE(sel.field(u"d"_qs).asDay(), day);
            }
        }
        // Without the reset, connections opened by later tests would start with the last style of
        // the loop.
        db_->exec(u"alter database %1 reset datestyle"_qs.arg(db_->name()));
        // Each module made in the loop took over the global pointer.
        dm = dm_.get();
    }

    void nullAndTextParameters() {
        db_->exec(u"create table texts(k int, s text)"_qs);
        Command ins(dm_->conPg, u"ins"_qs, u"insert into texts values (:k, :s)"_qs);
        ins.setInteger(u"k"_qs, 1);
        ins.setText(u"s"_qs, QString());  // an empty field is a text, not NULL
        ins.execute();
        ins.setInteger(u"k"_qs, 2);
        ins.setNull(u"s"_qs);
        ins.execute();
        ins.setInteger(u"k"_qs, 3);
        // Both kinds of quotes, Cyrillic and a character outside the 16-bit range must all arrive
        // unchanged as one parameter.
        ins.setText(u"s"_qs, u"ёЁ № «кавычки» \"quotes\" 'апостроф' 😀"_qs);
        ins.execute();
        // The server does the telling apart: s='' is not true for NULL, so each count finds just
        // its own row.
        QCOMPARE(db_->scalar(u"select count(*) from texts where s=''"_qs).toInt(), 1);
        QCOMPARE(db_->scalar(u"select count(*) from texts where s is null"_qs).toInt(), 1);
        QCOMPARE(db_->scalar(u"select s from texts where k=3"_qs).toString(),
                 u"ёЁ № «кавычки» \"quotes\" 'апостроф' 😀"_qs);
    }

    void locateBookmarkAndFilter() {
        Query& q = tmp();
        sql(q, u"select * from t order by id"_qs);
        q.open();
        QVERIFY(q.locate(u"id"_qs, 3));
        QCOMPARE(q.currentRow(), 2);
        QVERIFY(!q.locate(u"id"_qs, 99));
        QCOMPARE(q.currentRow(), 2);  // a failed locate leaves the row
        // A bookmark outlives close() and open(): reopening starts at row 0, and the bookmark
        // leads back to id 3.
        const Query::Bookmark b = q.bookmark();
        q.close();
        q.open();
        QCOMPARE(q.currentRow(), 0);
        q.gotoBookmark(b);
        QCOMPARE(q.field(u"id"_qs).asInteger(), 3);

        // Switching the filter on moves to the first matching row, id 2, although the current row,
        // id 3, matches too. From then on recordCount() and next() see only matching rows.
        q.setFilter(u"tid>0"_qs);
        q.setFiltered(true);
        QCOMPARE(q.recordCount(), 2);  // tid 5 and 7; NULL and 0 are out
        QCOMPARE(q.field(u"id"_qs).asInteger(), 2);
        q.next();
        QCOMPARE(q.field(u"id"_qs).asInteger(), 3);
        q.setFiltered(false);
        QCOMPARE(q.recordCount(), 4);
        // A filter is parsed when it is set, so a malformed one throws even while filtering is
        // off.
        QVERIFY_THROWS_EXCEPTION(DbError, q.setFilter(u"tid >> 0"_qs));
        // The query is shared; a filter left here would reach the next test.
        q.setFilter(QString());
        q.close();
    }

    // The model and the query have one current row between them: setCurrentRow(2) moves the query
    // to id 3, and the query's next() makes the model signal row 3. Dates are shown as dd.mm.yyyy
    // and NULL as an empty text.
    void dataSourceSharesTheCurrentRow() {
        Query q(dm_->conPg, u"adoqGrid"_qs, u"select id, name, d from t order by id"_qs);
        DataSource ds(q);
        QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&ds, &DataSource::currentRowChanged);
        q.open();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(ds.rowCount(), 4);
        QCOMPARE(ds.columnCount(), 3);
        QCOMPARE(ds.headerData(1, Qt::Horizontal).toString(), u"name"_qs);
        QCOMPARE(ds.data(ds.index(0, 2)).toString(), u"01.03.2017"_qs);
        QCOMPARE(ds.data(ds.index(1, 2)).toString(), QString());
        ds.setCurrentRow(2);
        QCOMPARE(q.field(u"id"_qs).asInteger(), 3);
        q.next();
        QCOMPARE(moves.last().at(0).toInt(), 3);
        QCOMPARE(ds.currentRow(), 3);

        // Suspended: the grid hears nothing until it is resumed.
        resets.clear();
        // The close, open and locate in between reach the view as a single reset on
        // enableControls(), by which time the model already stands on the located row (id 2, row
        // 1).
        q.disableControls();
        q.close();
        q.open();
        q.locate(u"id"_qs, 2);
        QCOMPARE(resets.count(), 0);
        q.enableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(ds.currentRow(), 1);
    }

    void commandsAndErrorsCarryTheServerText() {
        db_->exec(u"create table u(k int primary key)"_qs);
        Command ins(dm_->conPg, u"ins"_qs, u"insert into u values (:k)"_qs);
        ins.setInteger(u"k"_qs, 1);
        QCOMPARE(ins.execute(), 1);
        try {
            ins.execute();
            QFAIL("a duplicate key must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(u"duplicate key"_qs), qPrintable(e.text()));
        }
        // PostgreSQL accepts an empty select list, so the missing table is what fails here, not
        // the syntax.
        Query bad(dm_->conPg, u"bad"_qs, u"select from nowhere_at_all"_qs);
        try {
            bad.open();
            QFAIL("bad SQL must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(u"nowhere_at_all"_qs), qPrintable(e.text()));
            // A table the program expects and the database lacks: an older schema.
            QVERIFY2(e.text().startsWith(u"В базе данных нет таблицы или функции"_qs),
                     qPrintable(e.text()));
        }
        // The connection goes on after an error.
        ins.setInteger(u"k"_qs, 2);
        QCOMPARE(ins.execute(), 1);
    }

    // A write conditioned on what was read: the count says whether it happened, and a
    // timestamp read back matches its row again at the millisecond the client holds.
    void rowsTouchedAreCountedAndTimestampsMatchAgain() {
        // The stored time has microseconds, .345678, but the client holds only .345; the update
        // truncates the column to milliseconds, or the two would not be equal.
        db_->exec(
            u"create table w(k int primary key, at timestamp, n int); insert into w values "
            "(1, '2026-05-04 10:11:12.345678', 0), (2, null, 0)"_qs);
        Query read(dm_->conPg, u"read"_qs, u"select at from w where k=:k"_qs);
        // "is not distinct from" lets NULL match NULL. With a plain = the second row, whose time
        // is null, could never be updated.
        Command upd(dm_->conPg, u"upd"_qs,
                    u"update w set n=n+1 where k=:k and date_trunc('milliseconds', at) is not "
                    "distinct from :at"_qs);
        for (int k : {1, 2}) {
            read.close();
            read.setInteger(u"k"_qs, k);
            read.open();
            const QDateTime seen = read.field(u"at"_qs).value().toDateTime();
            QCOMPARE(seen.isValid(), k == 1);
            upd.setInteger(u"k"_qs, k);
            upd.setDateTime(u"at"_qs, seen);
            QCOMPARE(upd.executeCounted(), 1);
            // The wrong value for each row: null where a time is stored, a time where null is
            // stored. Neither may touch the row.
            upd.setDateTime(u"at"_qs, k == 1 ? QDateTime() : QDateTime::currentDateTime());
            QCOMPARE(upd.executeCounted(), 0);
        }
        upd.setInteger(u"k"_qs, 3);
        QCOMPARE(upd.executeCounted(), 0);
        // One matching update for each row and no other: n is 1 in both.
        QCOMPARE(db_->scalar(u"select string_agg(n::text, ',' order by k) from w"_qs).toString(),
                 u"1,1"_qs);
        // Inside a transaction that defers commands the count is still this statement's own.
        Command ins(dm_->conPg, u"ins"_qs, u"insert into w values (:k, null, 0)"_qs);
        // The deferred insert cannot tell its count yet. The counted update finds row 4, so the
        // insert must have reached the server before it, and the result is 1, without the insert's
        // own row added.
        Transaction tr(dm_->conPg, Transaction::Commands::DeferCommands);
        ins.setInteger(u"k"_qs, 4);
        QCOMPARE(ins.execute(), Command::kNotYetKnown);
        upd.setInteger(u"k"_qs, 4);
        upd.setDateTime(u"at"_qs, QDateTime());
        QCOMPARE(upd.executeCounted(), 1);
        tr.commit();
        QCOMPARE(db_->scalar(u"select n from w where k=4"_qs).toInt(), 1);
    }

    // The second 2 breaks the primary key, and the exception leaves the block before commit().
    // Destroying the uncommitted transaction rolls back 1 and 2 as well, so the table is empty.
    // The connection must then take a new transaction, and after that single commands that commit
    // by themselves.
    void transactionIsAllOrNothing() {
        db_->exec(u"create table tx(k int primary key)"_qs);
        Command ins(dm_->conPg, u"ins"_qs, u"insert into tx values (:k)"_qs);
        try {
            Transaction tr(dm_->conPg);
            for (int k : {1, 2, 2}) {
                ins.setInteger(u"k"_qs, k);
                ins.execute();
            }
            tr.commit();
            QFAIL("the duplicate must fail");
        } catch (const DbError&) {
        }
        QCOMPARE(db_->count(u"tx"_qs), 0);
        {
            Transaction tr(dm_->conPg);
            ins.setInteger(u"k"_qs, 3);
            ins.execute();
            tr.commit();
        }
        QCOMPARE(db_->count(u"tx"_qs), 1);
        ins.setInteger(u"k"_qs, 4);  // back to committing on its own
        ins.execute();
        QCOMPARE(db_->count(u"tx"_qs), 2);
    }

    void statementsArePreparedOnce() {
        // The SQL comment is a marker by which the statement is found again on the server.
        Query q(dm_->conPg, u"adoqOnce"_qs, u"select name from t where id=:id /*once*/"_qs);
        for (int id = 1; id <= 5; ++id) {
            q.setInteger(u"id"_qs, id);
            q.close();
            q.open();
        }
        // pg_prepared_statements lists only the session's own statements, so this must run on the
        // same connection. Its own text holds the marker too, and the second condition leaves it
        // out. Five runs with different ids must show one statement.
        Query count(dm_->conPg, u"count"_qs,
                    u"select count(*) as n from pg_prepared_statements where statement like "
                    "'%/*once*/%' and statement not like '%pg_prepared%'"_qs);
        count.open();
        QCOMPARE(count.field(u"n"_qs).asInteger(), 1);
    }

    void descriptionHasNoPassword() {
        const QString d = dm_->conPg.description();
        QVERIFY2(d.contains(u"DATABASE=%1;"_qs.arg(db_->name())), qPrintable(d));
        QVERIFY(d.indexOf(u"DATABASE"_qs) < d.indexOf(u"PORT"_qs));
        QVERIFY(!d.contains(u"PWD"_qs, Qt::CaseInsensitive));
        // Every text contains the empty one, so an empty password cannot be looked for.
        if (!db_->settings().password.isEmpty())
            QVERIFY(!d.contains(db_->settings().password));
    }

    // What failed and what to check first, then the driver's own words; never the password.
    void openFailureSaysWhatToCheck_data() {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("driverSays");
        QTest::addColumn<QString>("through");
        QTest::newRow("no such data source")
            << u"korvel-missing-dsn"_qs << u"secret-1"_qs << u"not found"_qs
            << u"через источник данных ODBC «korvel-missing-dsn»"_qs;
        // The test database is reached by a connection string, which is never quoted.
        QVERIFY(db_->settings().dataSource.contains(u'='));
        // The wrong password goes into both the connection string and the settings, so neither may
        // bring it into the message.
        QTest::newRow("wrong password")
            << db_->settings().dataSource + u";PWD=wrong-secret-2"_qs << u"wrong-secret-2"_qs
            << u"password"_qs << u"по строке подключения ODBC"_qs;
    }
    // The message is exactly two lines, the program's advice and the driver's words, so a driver
    // text of several lines would fail here. The driver's line is checked only for a fragment, in
    // any case.
    void openFailureSaysWhatToCheck() {
        QFETCH(QString, dataSource);
        QFETCH(QString, password);
        QFETCH(QString, driverSays);
        QFETCH(QString, through);
        ConnectionSettings settings = db_->settings();
        settings.dataSource = dataSource;
        settings.password = password;
        try {
            Tdm module(settings);
            QFAIL("the connection opened");
        } catch (const DbError& e) {
            const QStringList lines = e.text().split(u'\n');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0],
                     u"Не удалось соединиться с базой данных %1 от имени пользователя «%2». "
                     "Проверьте, что источник данных описан в настройках ODBC, что сервер базы "
                     "данных запущен и доступен по сети, что имя пользователя и пароль "
                     "верны."_qs.arg(through, settings.user));
            QVERIFY2(lines[1].startsWith(u"Сообщение драйвера: "_qs), qPrintable(lines[1]));
            QVERIFY2(lines[1].contains(driverSays, Qt::CaseInsensitive), qPrintable(lines[1]));
            QVERIFY(!e.text().contains(password));
        }
    }

    // The first open after the loss throws and is not repeated silently; the one after it connects
    // anew, which the changed backend pid proves. text() states only the loss, screenText() adds
    // the advice to repeat the action.
    void lostConnectionIsSaidAndRecovered() {
        Query& q = tmp();
        sql(q, u"select pg_backend_pid() as pid"_qs);
        q.open();
        const int pid = q.field(u"pid"_qs).asInteger();
        q.close();
        db_->scalar(u"select pg_terminate_backend(%1)"_qs.arg(pid));
        // pg_terminate_backend only signals the backend and does not wait for it to end.
        QTest::qWait(200);
        try {
            q.open();
            QFAIL("a dropped connection must fail");
        } catch (const ConnectionLost& e) {
            QVERIFY2(e.text().startsWith(u"Соединение с базой данных потеряно.\nСообщение "
                                         "драйвера: "_qs),
                     qPrintable(e.text()));
            // What to do is a screen's to say: a scheduled run has nobody to do it.
            QVERIFY(!e.text().contains(u"Повторите действие"_qs));
            QVERIFY(e.screenText().startsWith(u"Соединение с базой данных потеряно. Повторите "
                                              "действие: соединение будет открыто заново.\n"_qs));
        }
        q.close();
        q.open();  // the next action reconnects
        QVERIFY(q.field(u"pid"_qs).asInteger() != pid);
        q.close();
    }

    // A statement held up behind another session's lock ends after the timeout, on every
    // connection opened, the first and a reopened one, and says why.
    void statementTimeoutEndsAStatementHeldUp() {
        if (korvel::test::ClockIsFaked())
            QSKIP("the server's statement timer does not fire on a clock faked ahead");
        ConnectionSettings settings = db_->settings();
        settings.statementTimeoutSeconds = 1;
        Connection connection(settings);
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QODBC"_qs, u"lock-holder"_qs);
        other.setDatabaseName(settings.dataSource);
        other.setUserName(settings.user);
        other.setPassword(settings.password);
        QVERIFY(other.open());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(other.transaction());
            // Exclusive mode conflicts with the lock an insert needs, so the insert waits until
            // the one-second limit ends it.
            QVERIFY(QSqlQuery(other).exec(u"lock table t in exclusive mode"_qs));
            // Opens the connection in the first round; the second round finds it reopened by the
            // open() at the end of the loop.
            connection.ensureOpen();
            QSqlQuery q(connection.database());
            QVERIFY(!q.exec(u"insert into t(id) values (100)"_qs));
            try {
                // The query is Qt's own and throws nothing, so its error is handed to fail(),
                // which turns it into the program's exception.
                connection.fail(q.lastError());
            } catch (const DbError& e) {
                QVERIFY2(e.text().startsWith(u"Сервер базы данных не выполнил оператор за 1 с"_qs),
                         qPrintable(e.text()));
            }
            // Releases the table lock, so that the next round can take it again.
            QVERIFY(other.rollback());
            connection.open();  // a reopened connection keeps the limit
        }
        other.close();
        // Qt expects no handle to a connection to be left when it is removed by name.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"lock-holder"_qs);
        // Neither held-up insert left a row.
        QCOMPARE(db_->count(u"t"_qs), 4);
    }

#ifdef Q_OS_LINUX
    // The client probes a silent server: the connection's socket carries the keepalive
    // settings, so a server host that vanished is noticed within about a minute, not hours.
    void keepalivesGuardTheConnection() {
        // Counts the process's sockets that have keepalive on with the given idle time. getsockopt
        // fails on descriptors that are not TCP sockets, which skips them. QDir::System is needed
        // because the links to sockets name no real file and would otherwise not be listed.
        const auto socketsWithIdle = [](int seconds) {
            int found = 0;
            for (const QFileInfo& fd : QDir(u"/proc/self/fd"_qs).entryInfoList(QDir::System)) {
                const int n = fd.fileName().toInt();
                int on = 0, idle = 0;
                socklen_t size = sizeof(int);
                if (getsockopt(n, SOL_SOCKET, SO_KEEPALIVE, &on, &size) == 0 && on &&
                    getsockopt(n, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size) == 0 && idle == seconds)
                    ++found;
            }
            return found;
        };
        ConnectionSettings settings = db_->settings();
        // The idle time serves as a mark to find this connection's socket among the others in the
        // process.
        settings.keepaliveSeconds = 42;
        {
            Connection connection(settings);
            connection.open();
            QCOMPARE(socketsWithIdle(42), 1);
        }
        // Destroying the connection closes its socket, which also shows that the one counted above
        // belonged to it.
        QCOMPARE(socketsWithIdle(42), 0);
    }
#endif
};

// No display is needed: the item model under DataSource belongs to QtCore.
QTEST_GUILESS_MAIN(TestDataModule)
#include "test_data_module.moc"
