// A file command resolves the command line, the environment and the settings file once: the
// file is read one time per run, whatever of it the connection, the sign-in, the read
// limits, the timeout and the sender overrides take.
#include "app/command_line.h"
#include "data/settings_values.h"
#include "harness/test_database.h"
#include "support/ipra_generator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::TestDatabase;

class TestSettingsOnce : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    QTemporaryDir dir_;

    QString settingsFile(const QByteArray& importSection) {
        const QString path = dir_.path() + u"/korvel.ini"_qs;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings file");
        f.write("[signin]\nlogin=ADMIN\npassword=DEMO10\n[import]\n" + importSection +
                "\n[sender_overrides]\n"
                "00000000-0000-0000-0000-000000000001=\"Другое имя\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    int run(const QString& folder, const QString& settings, const QString& command = u"import"_qs) {
        return runFileCommand({u"korvel"_qs, command, folder, u"--settings"_qs, settings,
                               u"--dsn"_qs, db_->settings().dataSource, u"--jobs"_qs, u"1"_qs});
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY(dir_.isValid());
        // The login comes from the file; the environment's would win over it.
        qunsetenv("KORVEL_LOGIN");
        qunsetenv("KORVEL_LOGIN_PASSWORD");
    }
    void cleanupTestCase() { db_.reset(); }

    void anImportReadsItsSettingsOnce() {
        const QString folder = dir_.path() + u"/files"_qs;
        QCOMPARE(WriteIpraFolder(folder, 3, {7, 3}).size(), 3);
        const QString settings =
            settingsFile("max_file_mb=5\nmax_parse_seconds=30\nstatement_timeout_seconds=60");
        const int before = SettingsValues::readsSoFar();
        QCOMPARE(run(folder, settings), 0);
        QCOMPARE(SettingsValues::readsSoFar() - before, 1);
        QCOMPARE(db_->count(u"prg"_qs), 3);
        // The harvest of the same folder likewise.
        const int harvestBefore = SettingsValues::readsSoFar();
        QCOMPARE(run(folder, settings, u"harvest"_qs), 0);
        QCOMPARE(SettingsValues::readsSoFar() - harvestBefore, 1);
        QVERIFY(db_->count(u"k_mo_names"_qs) > 0);
    }

    // A wrong value stops the run before it connects, named once (file and key), after the
    // one read.
    void aWrongSettingStopsTheRunAfterTheOneRead() {
        const QString folder = dir_.path() + u"/other"_qs;
        QCOMPARE(WriteIpraFolder(folder, 2, {8, 3}).size(), 2);
        const int stored = db_->count(u"prg"_qs);
        const QString settings = settingsFile("max_file_mb=-3");
        const int before = SettingsValues::readsSoFar();
        QCOMPARE(run(folder, settings), 1);
        QCOMPARE(SettingsValues::readsSoFar() - before, 1);
        QCOMPARE(db_->count(u"prg"_qs), stored);
    }
};

QTEST_GUILESS_MAIN(TestSettingsOnce)
#include "test_settings_once.moc"
