// Sign-in under a locale the system does not have, as the program starts: the
// process set-up runs first, with LANG naming a locale that is not installed.
#include "app/login_check.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "platform/process_setup.h"
#include "platform/version.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {
// Whether the program's own set-up left the environment naming a UTF-8 character type
// (the test database's set-up would mend it as well, so it is asked before).
bool g_setUpMended = false;
}  // namespace

class TestSignInLocale : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;

  private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("LANG"), QByteArray("xx_YY.UTF-8"));
        QVERIFY(g_setUpMended);
        db_ = std::make_unique<TestDatabase>();
        db_->exec(u"update k_vars set val='1.0.0.0' where name='AppVer'"_qs);
    }
    void cleanupTestCase() { db_.reset(); }

    void cyrillicOrganisationSignsIn() {
        Tdm module(db_->settings());
        const LoginOutcome outcome =
            attemptLogin(module, u"ADMIN"_qs, u"DEMO10"_qs, programVersion());
        QCOMPARE(outcome.kind, LoginOutcome::Kind::Accepted);
        QCOMPARE(outcome.org->name,
                 db_->scalar(u"select name from rhb_exc where id=3"_qs).toString());
        QVERIFY(outcome.org->name.contains(u"поликлиника"_qs));
    }
};

int main(int argc, char** argv) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(name);
    qputenv("LANG", "xx_YY.UTF-8");
    prepareProcess();
    g_setUpMended = useUtf8CharacterType();  // true: nothing left to change
    QApplication app(argc, argv);
    TestSignInLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sign_in_locale.moc"
