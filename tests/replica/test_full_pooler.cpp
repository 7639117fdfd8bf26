// A pooler that is full: the desk that finds no room is told so in Russian with the pooler's
// own words, and gets in at its next try once a place is free; the desks inside go on.
#include "app/login_check.h"
#include "data/dm.h"
#include "data/errors.h"
#include "harness/pooler.h"
#include "harness/test_database.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class TestFullPooler : public QObject {
    Q_OBJECT

  private slots:
    void aFullPoolerRefusesClearlyAndAdmitsLater() {
        TestDatabase db;
        qputenv("KORVEL_POOLER_MAX_CLIENTS", "2");
        // The user list, not the lookup: installing that in every database would touch other
        // tests' databases while they run.
        const Pooler pooler(Pooler::Mode::Session, Pooler::Auth::File);
        qunsetenv("KORVEL_POOLER_MAX_CLIENTS");
        const ConnectionSettings desk = pooler.through(db.deskSettings(SignInMode::Shared));
        const QString version =
            db.scalar(u"select left(val, 7) from k_vars where name = 'AppVer'"_qs).toString();

        auto first = std::make_unique<Tdm>(desk);
        QCOMPARE(int(attemptLogin(*first, u"MO"_qs, u"DEMO0"_qs, version).kind),
                 int(LoginOutcome::Kind::Accepted));
        auto second = std::make_unique<Tdm>(desk);
        try {
            Tdm third(desk);
            QFAIL("a third desk got into a pooler for two");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(u"Не удалось соединиться с базой данных"_qs),
                     qPrintable(e.text()));
            QVERIFY2(e.text().contains(u"no more connections allowed"_qs), qPrintable(e.text()));
        }
        // The desks inside work on.
        QSqlQuery q = first->conPg.run(u"select korvel_org()"_qs);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // A place freed, the next try gets in.
        second.reset();
        for (int tries = 0;; ++tries) {
            try {
                Tdm third(desk);
                QCOMPARE(int(attemptLogin(third, u"REVIEW"_qs, u"DEMO8"_qs, version).kind),
                         int(LoginOutcome::Kind::Accepted));
                break;
            } catch (const DbError& e) {
                // pgbouncer frees the place once it has seen the client go.
                if (tries == 50)
                    QFAIL(qPrintable(e.text()));
                QTest::qWait(100);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFullPooler)
#include "test_full_pooler.moc"
