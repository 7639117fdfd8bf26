// A failover in the middle of a working day: the primary stops at once while a desk has an
// event open in its editor and an import is storing a folder, and the standby is promoted.
// The desks' connection names both servers (libpq's host list, read-write only). The desk's
// next action says the connection was lost and keeps the edit in its editor; the one after
// reaches the new primary, signed in again; everything committed before is there. The import
// ends with status 1, and the next run stores the rest of the folder, nothing twice.
#include "app/login_check.h"
#include "data/dm.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "platform/dialogs.h"
#include "replica/cluster_pair.h"
#include "support/ipra_generator.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int kOrg = 2;  // the MO demo login's organisation
constexpr int kFiles = 2000;

}  // namespace

class TestFailover : public QObject {
    Q_OBJECT
    std::unique_ptr<ClusterPair> pair_;
    std::unique_ptr<OrgIpraFixture> f_;
    QTemporaryDir folder_;

    // Both servers, the standby first: only the one that takes writes is used.
    QString hostList() const {
        return ClusterPair::readWriteOf({pair_->standbyPort(), pair_->primaryPort()},
                                        f_->db().name());
    }
    EventEditor& ed() { return f_->editor(); }
    int onServer(int port, const QString& sql) {
        return pair_->scalar(port, f_->db().name(), sql).toInt();
    }
    void fill(const QString& date, const QString& note) {
        OrgIpraFixture::pick(ed().cbEvName, u"Путёвка"_qs);
        f_->typeDate(date);
        OrgIpraFixture::pick(ed().cbEvRes, u"Выполнено"_qs);
        OrgIpraFixture::typeInto(ed().mEvNote, note);
    }
    // `korvel import` of the folder as the reviewer, through the host list.
    void startImport(QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_SETTINGS"_qs, folder_.filePath(u"none.ini"_qs));
        env.insert(u"KORVEL_DSN"_qs, hostList());
        env.insert(u"KORVEL_AUTH"_qs, u"shared"_qs);
        env.insert(u"KORVEL_USER"_qs, u"korvel_app"_qs);
        env.insert(u"KORVEL_PASSWORD"_qs, pair_->appPassword());
        env.insert(u"KORVEL_LOGIN"_qs, u"REVIEW"_qs);
        env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, u"DEMO8"_qs);
        p.setProcessEnvironment(env);
        // Nobody reads the log while the test waits: a full pipe would hold the run up.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KORVEL_PROGRAM), {u"import"_qs, folder_.filePath(u"in"_qs)});
        QVERIFY(p.waitForStarted());
    }

  private slots:
    void initTestCase() {
        korvel::test::TestDatabase::requireEnvironment();
        QVERIFY(folder_.isValid());
        IpraGeneratorOptions options;
        options.seed = 30;
        QCOMPARE(WriteIpraFolder(folder_.filePath(u"in"_qs), kFiles, options).size(), kFiles);
        pair_ = std::make_unique<ClusterPair>(ClusterPair::Commits::Synchronous);
        pair_->makePrimaryTheTestCluster();
        f_ = std::make_unique<OrgIpraFixture>();
    }
    void cleanupTestCase() {
        f_.reset();
        pair_.reset();
    }

    void deskAndImportLiveThroughAFailover() {
        const int prgId = f_->caseFor(kOrg, {u"99:2020-03-01:2020-12-31"_qs});
        const int before = f_->count(u"prg"_qs, u"true"_qs);

        // The desk signs in through the shared account, over the host list.
        ConnectionSettings desk;
        desk.dataSource = hostList();
        desk.user = u"korvel_app"_qs;
        desk.password = pair_->appPassword();
        dm->conPg.reconfigure(desk);
        const QString version = RequiredAppVersion(*dm);
        QCOMPARE(int(attemptLogin(*dm, u"MO"_qs, u"DEMO0"_qs, version).kind),
                 int(LoginOutcome::Kind::Accepted));
        f_->openPage(kOrg, 0);
        f_->clickCase(prgId);

        // One event saved before the failover.
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        QVERIFY(ed().isOpen());
        fill(u"01.06.2020"_qs, u"до сбоя"_qs);
        {
            DialogScript script;
            script.answerYes();
            QTest::mouseClick(ed().bEvSave, Qt::LeftButton);
            const QStringList said = script.texts(DialogScript::Kind::Refusal);
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u"\n"_qs)));
        }
        QCOMPARE(onServer(pair_->primaryPort(),
                          u"select count(*) from k_evdt where prgid=%1"_qs.arg(prgId)),
                 1);
        // A second one typed and not yet saved.
        f_->clickCell(99, f_->addRow(99));
        QVERIFY(ed().isOpen());
        fill(u"02.06.2020"_qs, u"в редакторе"_qs);

        // The import under way when the primary stops.
        QProcess import;
        startImport(import);
        QDeadlineTimer deadline(60000);
        while (onServer(pair_->primaryPort(), u"select count(*) from prg"_qs) < before + 20) {
            QVERIFY2(!deadline.hasExpired() && import.state() == QProcess::Running,
                     "the import stored nothing");
            QThread::msleep(10);
        }
        pair_->crashPrimary();
        pair_->promoteStandby();
        // A file whose commit was under way is looked up again, on the new primary.
        QVERIFY(import.waitForFinished(90000));
        const QString importErr = QString::fromUtf8(import.readAllStandardError());
        QCOMPARE(import.exitCode(), 1);

        // The desk's next action: the loss is said, and the edit stays.
        {
            DialogScript script;
            script.answerYes();
            QTest::mouseClick(ed().bEvSave, Qt::LeftButton);
            const QStringList said = script.texts(DialogScript::Kind::Refusal);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.front().contains(u"Соединение с базой данных потеряно"_qs),
                     qPrintable(said.front()));
        }
        QVERIFY(ed().isOpen());
        QCOMPARE(ed().mEvNote->toPlainText(), u"в редакторе"_qs);
        // The one after reaches the promoted standby and stores the edit.
        {
            DialogScript script;
            script.answerYes();
            QTest::mouseClick(ed().bEvSave, Qt::LeftButton);
            const QStringList said = script.texts(DialogScript::Kind::Refusal);
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u"\n"_qs)));
        }
        const int newPrimary = pair_->standbyPort();
        QCOMPARE(onServer(newPrimary,
                          u"select count(*) from k_evdt where prgid=%1 and note in "
                          "('до сбоя', 'в редакторе')"_qs.arg(prgId)),
                 2);
        QCOMPARE(onServer(newPrimary, u"select count(*) from k_evdt where prgid=%1"_qs.arg(prgId)),
                 2);
        // Both as the login the desk signed in as: the new server session signed in again.
        QCOMPARE(onServer(newPrimary,
                          u"select count(*) from k_audit where tbl='k_evdt' and "
                          "op='INSERT' and login='MO'"_qs),
                 2);

        // The next import run completes the folder; every file's IPRA once.
        const int stored = onServer(newPrimary, u"select count(*) from prg"_qs) - before;
        QVERIFY2(stored > 0 && stored < kFiles, qPrintable(importErr));
        QProcess again;
        startImport(again);
        QVERIFY(again.waitForFinished(300000));
        QVERIFY2(again.exitCode() == 0, again.readAllStandardError().constData());
        QCOMPARE(onServer(newPrimary, u"select count(*) from prg"_qs), before + kFiles);
        QCOMPARE(onServer(newPrimary, u"select count(distinct mseid) from prg"_qs),
                 before + kFiles);
    }
};

QTEST_MAIN(TestFailover)
#include "test_failover.moc"
