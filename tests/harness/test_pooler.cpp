// The test pooler itself: desks reach the test database through it in both sign-in modes
// and with both ways of looking secrets up, in session and in transaction pooling.
#include "harness/pooler.h"
#include "harness/test_database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Lets the two enums be stored in the columns of the test data table and fetched back by type.
Q_DECLARE_METATYPE(Pooler::Mode)
Q_DECLARE_METATYPE(Pooler::Auth)

class TestPooler : public QObject {
    Q_OBJECT

    QString askThrough(const Pooler& pooler, const ConnectionSettings& s, const QString& user,
                       const QString& password, const QString& sql) {
        // Returns the first value of the answer as text. A failed sign-in gives "refused: ..." and
        // a failed statement "error: ...", so a test can tell at which step it stopped.
        const ConnectionSettings t = pooler.through(s);
        QString answer;
        {
            // The handle and its query live in this block, so both are gone when removeDatabase
            // runs. The fixed name can be used again because each call removes it at the end.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, u"through"_qs);
            db.setDatabaseName(t.dataSource);
            db.setUserName(user);
            db.setPassword(password);
            if (!db.open()) {
                answer = u"refused: "_qs + db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    answer = q.value(0).toString();
                else
                    answer = u"error: "_qs + q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"through"_qs);
        return answer;
    }

  private slots:
    void reachesTheDatabase_data() {
        QTest::addColumn<Pooler::Mode>("mode");
        QTest::addColumn<Pooler::Auth>("auth");
        // Both ways of looking secrets up run in session pooling; transaction pooling is tried
        // with the lookup role.
        QTest::newRow("session, lookup role") << Pooler::Mode::Session << Pooler::Auth::Query;
        QTest::newRow("session, user list") << Pooler::Mode::Session << Pooler::Auth::File;
        QTest::newRow("transaction, lookup role")
            << Pooler::Mode::Transaction << Pooler::Auth::Query;
    }

    void reachesTheDatabase() {
        QFETCH(Pooler::Mode, mode);
        QFETCH(Pooler::Auth, auth);
        // Declared before the pooler, so it is destroyed after it: the pooler is stopped first and
        // its server connections do not outlive the database.
        TestDatabase database(TestDatabase::Content::Seeded);
        Pooler pooler(mode, auth);
        QVERIFY(pooler.port() > 0);

        const ConnectionSettings shared = database.deskSettings(SignInMode::Shared);
        // Asking for role and database together shows that the pooler kept both: the sign-in is
        // not swapped for another role, nor the connection led to another database.
        QCOMPARE(askThrough(pooler, shared, shared.user, shared.password,
                            u"select current_user || '@' || current_database()"_qs),
                 u"korvel_app@"_qs + database.name());
        // A login's own role (database mode), with the password the server keeps for it.
        QCOMPARE(askThrough(pooler, database.deskSettings(SignInMode::Database), u"ADMIN"_qs,
                            u"DEMO10"_qs, u"select current_user"_qs),
                 u"ADMIN"_qs);
        // The wrong password must fail at the sign-in itself. An answer starting with "error"
        // would mean that the pooler let the client in and only the statement failed.
        QVERIFY(askThrough(pooler, shared, shared.user, u"wrong"_qs, u"select 1"_qs)
                    .startsWith(u"refused"_qs));
        // The superuser is not let through the lookup.
        if (auth == Pooler::Auth::Query)
            QVERIFY(askThrough(pooler, database.settings(), database.settings().user,
                               database.settings().password, u"select 1"_qs)
                        .startsWith(u"refused"_qs));
    }
};

QTEST_GUILESS_MAIN(TestPooler)
#include "test_pooler.moc"
