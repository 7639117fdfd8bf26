// "korvel report …" run as a scheduler runs it: the program itself, the file it writes, its
// output and its exit status, signed in as the demo logins of each level.
#include "harness/test_database.h"
#include "reports/report_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// exitCode stays -1 unless the program ended normally, so a crash can't be taken for any status
// the tests expect (0, 1 or 2).
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Drops the first three bytes without looking at them; that is the length of a UTF-8 byte order
// mark. A file that can't be opened gives an empty string, so a caller needs at least one check
// that text is present: a check for absence alone would pass on a missing file.
QString csvOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll().mid(3));
}

}  // namespace

// One database and one folder serve every test, so a file left by one test is still there for the
// next. Tests therefore use file names of their own, and failures() relies on nothing else
// creating failed.xlsx.
class TestReportCommand : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    QTemporaryDir dir_;

    QString out(const QString& name) const { return dir_.filePath(name); }

    // Callers pass only what follows "report"; an empty list runs a bare "korvel report". The
    // passwords appear in both cases across the tests (demo10 and DEMO10, demo0 and DEMO0), and
    // sign-in is expected to succeed with either.
    Run korvel(const QStringList& arguments, const QString& login = u"ADMIN"_qs,
               const QString& password = u"demo10"_qs) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_DSN"_qs, db_->settings().dataSource);
        // No test here creates none.ini, so the path names a settings file that does not exist.
        env.insert(u"KORVEL_SETTINGS"_qs, dir_.filePath(u"none.ini"_qs));
        env.remove(u"QT_QPA_PLATFORM"_qs);  // as under cron: no display named
        // An empty login adds no variable at all, rather than one with an empty value; the "no
        // login" row uses this.
        if (!login.isEmpty())
            env.insert(u"KORVEL_LOGIN"_qs, login);
        env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVEL_PROGRAM), QStringList{u"report"_qs} + arguments);
        // A program that has already ended by the time this waits is no failure; one that
        // could not be started, or still runs after two minutes, is.
        if (!p.waitForFinished(120000) && p.state() != QProcess::NotRunning)
            qFatal("korvel did not end");
        // A failed start also leaves the process in NotRunning, so it passes the check above and
        // has to be told apart by its error. qFatal ends the whole test program, not just the
        // current test.
        if (p.error() == QProcess::FailedToStart)
            qFatal("korvel did not start: %s", qPrintable(p.errorString()));
        // exitCode() means something only after a normal exit, hence the -1 for a crash.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Mixes two date notations on purpose of coverage: both must be accepted, and summaryIsWritten
    // expects the report to print them alike, 2026-12-31 coming out as 31.12.2026.
    static QStringList period() {
        return {u"--from"_qs, u"01.01.2026"_qs, u"--to"_qs, u"2026-12-31"_qs};
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        LoadReportFixture(*db_);
    }
    void cleanupTestCase() { db_.reset(); }

    void summaryIsWritten() {
        const QString file = out(u"summary.csv"_qs);
        const Run run = korvel(QStringList{u"summary"_qs} + period() +
                               QStringList{u"--format"_qs, u"csv"_qs, u"--out"_qs, file});
        // Compared before the exit status so that, when a run fails, the test log shows the
        // program's own message.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Отчёт записан: %1, строк: 14\n"_qs.arg(QDir::toNativeSeparators(file)));
        const QString csv = csvOf(file);
        QVERIFY(
            csv.startsWith(u"Сводка исполнения ИПРА\r\nОГБУЗ «Городская поликлиника № 2»\r\n"
                           "ИПРА выданы с 01.01.2026 по 31.12.2026\r\n"_qs));
        // The leading line break ties the match to the start of a row, and the closing semicolon
        // makes the value exactly 7, not 70.
        QVERIFY(csv.contains(u"\r\nИтого;Все группы;7;"_qs));
    }

    void levelZeroIsHeldToItsOrganisation() {
        const QString file = out(u"mo.csv"_qs);
        const QStringList line = QStringList{u"overdue"_qs} + period() +
                                 QStringList{u"--format"_qs, u"csv"_qs, u"--out"_qs, file};
        const Run run = korvel(line, u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(run.exitCode, 0);
        const QString csv = csvOf(file);
        // These must be found first: on an empty or unreadable file the check for R-6 below would
        // pass by itself.
        QVERIFY(csv.contains(u"R-2"_qs) && csv.contains(u"R-3"_qs));
        QVERIFY(!csv.contains(u"R-6"_qs));  // undistributed: not the hospital's

        // The same command succeeded above without --org; naming organisation 3 is what turns it
        // into a refusal.
        const Run other = korvel(line + QStringList{u"--org"_qs, u"3"_qs}, u"MO"_qs, u"demo0"_qs);
        QCOMPARE(other.exitCode, 1);
        QCOMPARE(other.err, u"Отчёт доступен только по своей организации\n"_qs);

        // The expected answer has the same wording as the one for the unknown number R-99 in
        // failures_data, so this login is not told that a sheet is being withheld.
        const Run sheet = korvel({u"sheet"_qs, u"--ipra"_qs, u"R-5"_qs, u"--format"_qs, u"pdf"_qs,
                                  u"--out"_qs, out(u"r5.pdf"_qs)},
                                 u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(sheet.exitCode, 1);
        QCOMPARE(sheet.err, u"ИПРА № R-5 не найдена\n"_qs);
        QVERIFY(!QFile::exists(out(u"r5.pdf"_qs)));
    }

    void sheetAsPdf() {
        const QString file = out(u"sheet.pdf"_qs);
        const Run run = korvel(
            {u"sheet"_qs, u"--ipra"_qs, u"R-4"_qs, u"--format"_qs, u"pdf"_qs, u"--out"_qs, file},
            u"DISTR"_qs, u"DEMO5"_qs);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QProcess text;
        // Needs pdftotext on the PATH; without it waitForFinished returns false and the test
        // fails. The "-" sends the text to standard output instead of a file.
        text.start(u"pdftotext"_qs, {file, u"-"_qs});
        QVERIFY(text.waitForFinished());
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        // Each phrase must come out unbroken, so a layout that wraps one of them over two lines
        // fails here too.
        for (const QString& line : {u"Лист исполнения ИПРА"_qs, u"Григорьева Зоя Ильинична"_qs,
                                    u"Консультация хирурга"_qs, u"Бессрочно"_qs})
            QVERIFY2(t.contains(line), qPrintable(t));
    }

    // Status 2 goes with a command line that is wrong in itself; status 1 with one that is well
    // formed but fails on sign-in, on the data or on writing the file.
    void failures_data() {
        QTest::addColumn<QStringList>("arguments");  // OUT stands for a file in the test folder
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        // Supplies a valid format and output file, leaving a row's own mistake as the only one.
        const QStringList tail{u"--format"_qs, u"xlsx"_qs, u"--out"_qs, u"OUT"_qs};
        const QString admin = u"ADMIN"_qs, pass = u"DEMO10"_qs;
        QTest::newRow("no report") << QStringList{} << admin << pass << 2
                                   << u"Использование: korvel report summary|overdue"_qs;
        QTest::newRow("unknown report") << (QStringList{u"totals"_qs} + period() + tail) << admin
                                        << pass << 2 << u"нет такого отчёта: totals"_qs;
        QTest::newRow("no period") << (QStringList{u"summary"_qs} + tail) << admin << pass << 2
                                   << u"нужны --from и --to"_qs;
        QTest::newRow("period upside down")
            << (QStringList{u"summary"_qs, u"--from"_qs, u"2026-12-31"_qs, u"--to"_qs,
                            u"2026-01-01"_qs} +
                tail)
            << admin << pass << 2 << u"--from позже --to"_qs;
        // The date has the right form but names a day that does not exist, and the message must
        // repeat it.
        QTest::newRow("not a date") << (QStringList{u"summary"_qs, u"--from"_qs, u"31.02.2026"_qs,
                                                    u"--to"_qs, u"2026-01-01"_qs} +
                                        tail)
                                    << admin << pass << 2 << u"--from: не дата: 31.02.2026"_qs;
        QTest::newRow("unknown group")
            << (QStringList{u"results"_qs, u"--group"_qs, u"5"_qs} + period() + tail) << admin
            << pass << 2 << u"--group: 2, 3, 4 или 99"_qs;
        QTest::newRow("no format")
            << (QStringList{u"summary"_qs} + period() + QStringList{u"--out"_qs, u"OUT"_qs})
            << admin << pass << 2 << u"не указан --format"_qs;
        QTest::newRow("unknown format")
            << (QStringList{u"summary"_qs} + period() +
                QStringList{u"--format"_qs, u"ods"_qs, u"--out"_qs, u"OUT"_qs})
            << admin << pass << 2 << u"--format: xlsx, csv или pdf"_qs;
        QTest::newRow("sheet without IPRA") << (QStringList{u"sheet"_qs} + tail) << admin << pass
                                            << 2 << u"для листа исполнения нужен --ipra"_qs;
        // --org has to come last: placed before the tail, it would be followed by --format instead
        // of by nothing.
        QTest::newRow("option without value")
            << (QStringList{u"summary"_qs} + period() + tail + QStringList{u"--org"_qs}) << admin
            << pass << 2 << u"--org: нет значения"_qs;
        QTest::newRow("no login") << (QStringList{u"summary"_qs} + period() + tail) << QString()
                                  << pass << 1 << u"KORVEL_LOGIN"_qs;
        QTest::newRow("wrong password") << (QStringList{u"summary"_qs} + period() + tail) << admin
                                        << u"DEMO0"_qs << 1 << u"Неверный логин или пароль"_qs;
        QTest::newRow("not authorised")
            << (QStringList{u"summary"_qs} + period() + tail) << u"NOAUTH"_qs << u"DEMO0"_qs << 1
            << u"Организация не авторизована в программе"_qs;
        QTest::newRow("unknown organisation")
            << (QStringList{u"summary"_qs, u"--org"_qs, u"4242"_qs} + period() + tail) << admin
            << pass << 1 << u"Нет организации с кодом 4242"_qs;
        QTest::newRow("unknown IPRA") << (QStringList{u"sheet"_qs, u"--ipra"_qs, u"R-99"_qs} + tail)
                                      << admin << pass << 1 << u"ИПРА № R-99 не найдена"_qs;
        // OUT becomes the path of failed.xlsx, which does not exist, so the target is r.csv two
        // missing folders down. The closing check in failures() then also shows that the program
        // did not create those folders.
        QTest::newRow("folder not there")
            << (QStringList{u"summary"_qs} + period() +
                QStringList{u"--format"_qs, u"csv"_qs, u"--out"_qs, u"OUT/none/r.csv"_qs})
            << admin << pass << 1 << u"Не удалось записать файл"_qs;
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, err);
        const QString file = out(u"failed.xlsx"_qs);
        // Replaces inside each string, not just whole arguments, which is what makes
        // "OUT/none/r.csv" work. The match is case-sensitive, so the --out option itself is left
        // alone.
        arguments.replaceInStrings(u"OUT"_qs, file);
        const Run run = korvel(arguments, login, password);
        QCOMPARE(run.exitCode, status);
        // Rows hold only a fragment of the message, so text around it may change freely.
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        // A failed run must keep standard output empty and report on standard error alone.
        QCOMPARE(run.out, QString());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestReportCommand)
#include "test_report_command.moc"
