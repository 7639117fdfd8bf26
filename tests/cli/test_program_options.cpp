// The program's own options and its start without a display: the built program run as a
// process with no DISPLAY and no QT_QPA_PLATFORM, as on a server or in a scheduler.
#include "app/command_table.h"
#include "app/program.h"

#include <QProcess>
#include <QTest>

using namespace korvel;

namespace {

// exitCode is -1 until a run fills it in, and -1 also stands for a process that did not exit
// normally, so a crash cannot pass for the statuses 0, 1 or 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built program to its end and collects its status and both output streams. An empty
// display leaves DISPLAY unset; another value is handed to the program as it is.
Run runKorvel(const QStringList& arguments, const QString& display = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The three variables come from the session that runs the tests. A real display would let the
    // program open its window and wait for a user, and QT_QPA_PLATFORM=offscreen would let Qt
    // start without a display.
    env.remove(u"DISPLAY"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    env.remove(u"QT_QPA_PLATFORM"_qs);
    if (!display.isEmpty())
        env.insert(u"DISPLAY"_qs, display);
    // Replaces whatever the caller's environment holds under this name, so each run gets the same
    // value.
    env.insert(u"KORVEL_SETTINGS"_qs, u"/nonexistent/korvel.ini"_qs);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVEL_PROGRAM), arguments);
    // The wait is also false when the program could not be started. qFatal then ends the whole
    // test executable instead of failing one row, since no later row could do better.
    if (!p.waitForFinished(60000))
        qFatal("korvel did not end");
    // QProcess gives a meaningful exitCode only after a normal exit, so a crash is mapped to -1
    // here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestProgramOptions : public QObject {
    Q_OBJECT

  private slots:
    // Every command and every option of the tables is in the help, with its exit statuses.
    void helpListsEveryCommandAndOption() {
        const Run run = runKorvel({u"--help"_qs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.startsWith(u"Использование: korvel"_qs));
        // The help may break an entry over several lines. simplified() turns each run of blanks
        // and line ends into one space, so "a\n      b" is found as "a b"; the table texts below
        // are treated the same way.
        const QString flat = run.out.simplified();
        for (const CommandEntry& c : commandTable()) {
            const QString head = c.synopsis.isEmpty() ? c.name : c.name + u' ' + c.synopsis;
            // The raw text shows that the name begins a line indented by two spaces; the flat text
            // shows that name and synopsis follow each other, wherever the line was broken.
            QVERIFY2(run.out.contains(u"\n  "_qs + c.name) && flat.contains(head.simplified()),
                     qPrintable(c.name));
            QVERIFY2(flat.contains(u"Коды выхода: "_qs + c.exits.simplified()), qPrintable(c.name));
        }
        // Looked for in the raw text, so an option's syntax has to stand unbroken at the start of
        // its line.
        for (const OptionEntry& o : optionTable())
            QVERIFY2(run.out.contains(u"\n  "_qs + o.syntax), qPrintable(o.syntax));
        for (const OptionEntry& e : exitStatusTable())
            QVERIFY2(flat.contains(e.syntax + u' ' + e.summary.simplified()), qPrintable(e.syntax));
        // size() counts UTF-16 units, not bytes: "Использование" counts 13 although it takes 26
        // bytes in UTF-8. The limit thus holds for what a terminal shows.
        for (const QString& line : run.out.split(u'\n'))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void helpAndVersionAnywhereOnTheLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        QTest::newRow("-h") << QStringList{u"-h"_qs} << u"Использование: korvel"_qs;
        // Without --help, import with no folder is a usage error with status 2 (see
        // usageErrors_data); the help request has to win over that.
        QTest::newRow("after a command")
            << QStringList{u"import"_qs, u"--help"_qs} << u"Использование: korvel"_qs;
        QTest::newRow("--version") << QStringList{u"--version"_qs} << u"korvel 1.0.0.0 "_qs;
        // x must be taken as the value of --dsn. Read as a word of its own it would be an unknown
        // command.
        QTest::newRow("with settings")
            << QStringList{u"--dsn"_qs, u"x"_qs, u"--version"_qs} << u"korvel 1.0.0.0 "_qs;
    }
    void helpAndVersionAnywhereOnTheLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        const Run run = runKorvel(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }

    // A wrong command line is a usage error, told before any window system is asked for.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("unknown option")
            << QStringList{u"--bogus"_qs} << u"korvel: Неизвестный параметр «--bogus»"_qs;
        QTest::newRow("unknown command")
            << QStringList{u"bogus"_qs} << u"korvel: Неизвестная команда «bogus»"_qs;
        // -style takes fusion as its value, so extra is the first word left that can be a command.
        QTest::newRow("unknown word after a window option")
            << QStringList{u"-style"_qs, u"fusion"_qs, u"extra"_qs}
            << u"korvel: Неизвестная команда «extra»"_qs;
        QTest::newRow("option without its value")
            << QStringList{u"--settings"_qs}
            << u"korvel: Не задано значение параметра --settings"_qs;
        QTest::newRow("window option without its value")
            << QStringList{u"-platform"_qs} << u"korvel: Не задано значение параметра -platform"_qs;
        // Here the command's own usage line comes first, without the "korvel: " prefix of the
        // other rows.
        QTest::newRow("command without its folder")
            << QStringList{u"import"_qs} << u"Использование: korvel import ПАПКА"_qs;
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        const Run run = runKorvel(arguments);
        // Status 2 keeps a mistyped command line apart from status 1, which windowWithoutDisplay
        // expects for a missing display.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.section(u'\n', 0, 0).startsWith(firstLine), qPrintable(run.err));
        QVERIFY(run.err.contains(u"korvel --help"_qs));
    }

    // The window without a display: one line on standard error and status 1, not Qt's abort.
    void windowWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("says");
        QTest::newRow("no DISPLAY") << QStringList() << QString() << u"нет дисплея"_qs;
        QTest::newRow("window options only")
            << QStringList{u"-style"_qs, u"fusion"_qs} << QString() << u"нет дисплея"_qs;
        // With DISPLAY set the message must speak of a failed connection, not of a missing
        // display. The row needs a machine where no X server has the number 4711.
        QTest::newRow("a display nobody serves")
            << QStringList() << u":4711"_qs << u"нет связи с оконной системой"_qs;
    }
    void windowWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(QString, says);
        const Run run = runKorvel(arguments, display);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // Ending in a line break and holding only one means exactly one line; a second line from
        // Qt would fail here.
        QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
        QVERIFY2(run.err.startsWith(u"korvel: "_qs) && run.err.contains(says), qPrintable(run.err));
    }

    // What the window reads is decided without any application object.
    void windowOptionsGoToTheWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("platformGiven");
        QTest::newRow("nothing") << QStringList() << false;
        QTest::newRow("settings only")
            << QStringList{u"--settings"_qs, u"a.ini"_qs, u"--user"_qs, u"u"_qs} << false;
        QTest::newRow("-platform offscreen")
            << QStringList{u"-platform"_qs, u"offscreen"_qs} << true;
        // Window options count with one dash or two, but only the platform option may set
        // platformGiven.
        QTest::newRow("--style=fusion -reverse")
            << QStringList{u"--style=fusion"_qs, u"-reverse"_qs} << false;
    }
    void windowOptionsGoToTheWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, platformGiven);
        // The rows list what a user types; the program's name goes in front, as in a process's own
        // argument list.
        arguments.prepend(u"korvel"_qs);
        const ProgramRequest r = readCommandLine(arguments);
        QCOMPARE(int(r.kind), int(ProgramRequest::Kind::Window));
        QCOMPARE(r.platformGiven, platformGiven);
    }
};

// The guiless main creates a QCoreApplication, so the test itself also runs where there is no
// display.
QTEST_GUILESS_MAIN(TestProgramOptions)
#include "test_program_options.moc"
