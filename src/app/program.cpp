/*
 * Reads the command line, decides what was asked for and runs it, returning the exit status.
 * readCommandLine sorts the arguments into a ProgramRequest without needing an application object,
 * so runProgram can check for a display before starting the window and can leave a command to
 * create the kind of application it needs. Help, version and usage errors are answered here under
 * a plain QCoreApplication. The help text is laid out by row and wrapped from the command, option
 * and exit status tables.
 */
#include "app/program.h"

#include "app/command_table.h"
#include "app/start_up.h"
#include "data/connection_settings.h"
#include "data/errors.h"
#include "platform/display.h"
#include "platform/qt_translations.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTextStream>
#include <cstdio>

namespace korvel {

namespace {

constexpr qsizetype kHelpWidth = 79;
constexpr qsizetype kHelpIndent = 24;

// Options Qt reads for the window itself (QGuiApplication, QApplication); the ones named
// first take a value.
bool isWindowOption(const QString& argument, bool& takesValue) {
    static const QStringList withValue{u"platform"_qs,
                                       u"platformpluginpath"_qs,
                                       u"platformtheme"_qs,
                                       u"plugin"_qs,
                                       u"display"_qs,
                                       u"style"_qs,
                                       u"stylesheet"_qs,
                                       u"geometry"_qs,
                                       u"qwindowgeometry"_qs,
                                       u"qwindowtitle"_qs,
                                       u"qwindowicon"_qs,
                                       u"session"_qs,
                                       u"name"_qs,
                                       u"title"_qs,
                                       u"visual"_qs};
    static const QStringList alone{u"reverse"_qs, u"widgetcount"_qs, u"nograb"_qs, u"dograb"_qs,
                                   u"sync"_qs};
    // One dash or two make no difference: "-style" and "--style" both become "style". An argument
    // without a dash is no option.
    QString name = argument;
    if (name.startsWith(u"--"))
        name.remove(0, 2);
    else if (name.startsWith(u'-'))
        name.remove(0, 1);
    else
        return false;
    const qsizetype eq = name.indexOf(u'=');
    if (eq >= 0) {
        // In "-style=fusion" the value is part of the same argument, so the caller must not skip
        // the next one. "-reverse=1" is refused, as reverse takes no value.
        takesValue = false;
        return withValue.contains(name.left(eq));
    }
    takesValue = withValue.contains(name);
    return takesValue || alone.contains(name);
}

// Text broken into lines of at most `width` characters, each but the first indented.
QString wrapped(const QString& text, qsizetype indent, qsizetype firstColumn) {
    QString out;
    // Column of the next character. firstColumn lets the text continue a line that the caller has
    // already begun.
    qsizetype column = firstColumn;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        // The 1 is the space before the word. At column 70 a word of 8 letters ends exactly at 79
        // and stays; one of 9 moves to a new line. A word is not split, so a very long one can
        // pass the width.
        if (i > 0 && column + 1 + w.size() > kHelpWidth) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (i > 0) {
            out += u' ';
            ++column;
        }
        out += w;
        column += w.size();
    }
    return out;
}

QString row(const QString& head, const QString& text) {
    QString line = u"  "_qs + wrapped(head, 4, 2);
    // At least two spaces must separate head and text. A head of 20 characters makes 22 with its
    // indent and is padded to 24; one of 21 would leave a single space, so the text starts on the
    // next line.
    if (line.size() + 2 > kHelpIndent)
        line += u'\n' + QString(kHelpIndent, u' ');
    else
        line = line.leftJustified(kHelpIndent, u' ');
    // Without a line break lastIndexOf gives -1, and 24 + 1 - 1 is 24; after a break the padding
    // alone counts, also 24.
    const qsizetype column = line.size() - line.lastIndexOf(u'\n') - 1;
    return line + wrapped(text, kHelpIndent, column) + u'\n';
}

}  // namespace

ProgramRequest readCommandLine(const QStringList& arguments) {
    ProgramRequest r;
    CommandLineSettings cli;
    try {
        cli = parseCommandLine(arguments);
    } catch (const SettingsError& e) {
        // Parsing comes before the search for --help, so a settings error is reported even when
        // help was asked for as well.
        r.kind = ProgramRequest::Kind::UsageError;
        r.error = e.text();
        return r;
    }
    // Searched through the whole remainder before the command is looked up, so "report --help"
    // shows the general help. With both options on the line the first one wins.
    for (const QString& a : cli.rest) {
        if (a == u"-h" || a == u"--help" || a == u"-?") {
            r.kind = ProgramRequest::Kind::Help;
            return r;
        }
        if (a == u"--version" || a == u"-v") {
            r.kind = ProgramRequest::Kind::Version;
            return r;
        }
    }
    if (cli.rest.isEmpty())
        return r;
    // Only the first remaining argument can name a command. What follows it is not checked here;
    // the command reads it from argv again.
    if ((r.command = findCommand(cli.rest.first()))) {
        r.kind = ProgramRequest::Kind::Command;
        return r;
    }
    // The window takes Qt's own options and nothing else.
    for (qsizetype i = 0; i < cli.rest.size(); ++i) {
        const QString& a = cli.rest.at(i);
        bool takesValue = false;
        if (isWindowOption(a, takesValue)) {
            r.platformGiven = r.platformGiven || a.contains(u"platform");
            // For "-style fusion" the increment moves to "fusion" and the loop then steps past it.
            // If "-style" is the last argument, its value is missing.
            if (takesValue && ++i >= cli.rest.size()) {
                r.kind = ProgramRequest::Kind::UsageError;
                r.error = u"Не задано значение параметра %1"_qs.arg(a);
                return r;
            }
            continue;
        }
        r.kind = ProgramRequest::Kind::UsageError;
        r.error = a.startsWith(u'-') ? u"Неизвестный параметр «%1»"_qs.arg(a)
                                     : u"Неизвестная команда «%1»"_qs.arg(a);
        return r;
    }
    return r;
}

QString helpText() {
    QString t;
    t += u"Использование: korvel [ПАРАМЕТРЫ] [КОМАНДА [АРГУМЕНТЫ]]\n\n"_qs;
    t += wrapped(
        u"ИПРА: индивидуальные программы реабилитации и абилитации инвалидов. Без "
        u"команды открывается окно программы: вход по логину и паролю, затем "
        u"страницы по уровню доступа."_qs,
        0, 0);
    t += u"\n\nКоманды:\n"_qs;
    for (const CommandEntry& c : commandTable()) {
        const QString head = c.synopsis.isEmpty() ? c.name : c.name + u' ' + c.synopsis;
        t += row(head, c.summary);
        // An empty head becomes 24 spaces, which puts the exit codes under the summary.
        t += row(QString(), u"Коды выхода: "_qs + c.exits);
    }
    t += u"\nПараметры:\n"_qs;
    for (const OptionEntry& o : optionTable())
        t += row(o.syntax, o.summary);
    t += u"\nКоды выхода окна программы:\n"_qs;
    for (const OptionEntry& e : exitStatusTable())
        t += row(e.syntax, e.summary);
    t += u"\n"_qs +
         wrapped(
             u"Подключение: файл настроек (connection/dsn, connection/auth, connection/user, "
             u"connection/password), затем переменные KORVEL_DSN, KORVEL_AUTH, KORVEL_USER, "
             u"KORVEL_PASSWORD, затем параметры --dsn и --user. Команды входят по логину: "
             u"signin/login и signin/password (KORVEL_LOGIN, KORVEL_LOGIN_PASSWORD), а при "
             u"connection/auth=database — как пользователь подключения. Подробнее: man korvel."_qs,
             0, 0) +
         u'\n';
    return t;
}

QString versionText() {
    // Both values go in with one arg call, so a percent sign in the first is not taken for a
    // placeholder.
    return u"korvel %1 (ИПРА), Qt %2\n"_qs.arg(
        ReadFileVersion(QCoreApplication::applicationFilePath()), QString::fromLatin1(qVersion()));
}

QString usageErrorText(const QString& error) {
    QString t = u"korvel: "_qs + error + u'\n';
    t += u"Использование: korvel [ПАРАМЕТРЫ] [КОМАНДА [АРГУМЕНТЫ]]; команды:"_qs;
    for (const CommandEntry& c : commandTable())
        t += u' ' + c.name;
    t += u"\nСправка: korvel --help\n"_qs;
    return t;
}

// argc is passed on by reference because Qt's application object keeps that reference for its
// whole life and may change the count.
int runProgram(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ProgramRequest request = readCommandLine(arguments);
    if (request.kind == ProgramRequest::Kind::Window) {
        // Asked before runGui creates a QApplication, so that a missing display ends in one line
        // and status 1.
        const QString missing =
            missingDisplay(QProcessEnvironment::systemEnvironment(), request.platformGiven);
        if (!missing.isEmpty()) {
            QTextStream(stderr) << u"korvel: "_qs << missing << '\n';
            return 1;
        }
        return runGui(argc, argv);
    }
    // Must return before the QCoreApplication below is made: a process may hold one application
    // object, and a command such as runReportCommand creates its own.
    if (request.kind == ProgramRequest::Kind::Command)
        return request.command->run(argc, argv);

    // versionText needs this object, since applicationFilePath works only while one exists.
    QCoreApplication app(argc, argv);
    installQtTranslations();
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (request.kind) {
        case ProgramRequest::Kind::Help:
            out << helpText();
            return 0;
        case ProgramRequest::Kind::Version:
            out << versionText();
            return 0;
        case ProgramRequest::Kind::UsageError:
            err << usageErrorText(request.error);
            return 2;
        // Both kinds have returned above; naming them keeps the switch complete over Kind.
        case ProgramRequest::Kind::Command:
        case ProgramRequest::Kind::Window:
            break;
    }
    return 2;
}

}  // namespace korvel
