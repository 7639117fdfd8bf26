/*
 * Writes one report to a file from the command line, without the window. The line is parsed in
 * full before any application object exists, because the format decides how that object is made.
 * Then come the sign-in, the narrowing of the request to what the signed-in organisation may see,
 * the reading and the export, in that order. The exit status is 0 when the file is written, 1 when
 * the work fails and 2 when the line itself is wrong; bureau reports go to a runner of their own.
 */
#include "app/report_command.h"

#include "app/bureau_command.h"
#include "app/command_sign_in.h"
#include "app/command_table.h"
#include "app/report_options.h"
#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/errors.h"
#include "platform/qt_translations.h"
#include "records/deadline_alert.h"
#include "reports/ipra_lookup.h"
#include "reports/report_builder.h"
#include "reports/report_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <memory>

namespace korvel {

namespace {

const QString kReport = u"report"_qs;

// The number stays outside the request because it turns into request.prgId only through a database
// lookup after sign-in.
struct ReportLine {
    ReportRequest request;
    QString ipraNumber;
    ExportFormat format = ExportFormat::Xlsx;
    QString out;
};

// rest: "report", the kind, then options with their values.
ReportLine parseReportLine(const QStringList& rest) {
    if (rest.size() < 2)
        throw UsageError{u"не указан отчёт"_qs};
    const std::optional<ReportKind> kind = KindOfWord(rest.at(1));
    if (!kind)
        throw UsageError{u"нет такого отчёта: "_qs + rest.at(1)};
    ReportLine line;
    line.request.kind = *kind;
    // Tells a given --format from the default in ReportLine, which would otherwise hide that the
    // option is absent.
    bool format = false;
    // Options start at index 2, after "report" and the kind. The period options are tried first,
    // and whatever no branch knows is an error, so a misspelt option is not silently dropped.
    EachOption(rest, 2, [&](const QString& option, const QString& value) {
        if (TakePeriodOption(line.request, option, value))
            return;
        if (option == u"--group")
            line.request.group = numberOption(option, value);
        else if (option == u"--ipra")
            line.ipraNumber = value;
        else if (option == u"--by") {
            if (value != u"issued" && value != u"ending")
                throw UsageError{u"--by: issued или ending"_qs};
            line.request.basis = value == u"issued" ? PeriodBasis::Issued : PeriodBasis::Ending;
        } else if (option == u"--format") {
            const std::optional<ExportFormat> f = FormatOfWord(value);
            if (!f)
                throw UsageError{u"--format: xlsx, csv или pdf"_qs};
            line.format = *f;
            format = true;
        } else if (option == u"--out")
            line.out = value;
        else
            throw UsageError{u"неизвестный параметр: "_qs + option};
    });
    if (!format)
        throw UsageError{u"не указан --format"_qs};
    if (line.out.isEmpty())
        throw UsageError{u"не указан --out"_qs};
    // A sheet concerns a single number and needs no period; every other kind has its period
    // checked and makes no use of --ipra.
    if (*kind == ReportKind::Sheet) {
        if (line.ipraNumber.trimmed().isEmpty())
            throw UsageError{u"для листа исполнения нужен --ipra"_qs};
    } else {
        CheckPeriod(line.request);
    }
    // 0 stands for no group chosen, so it passes without being a group code.
    if (line.request.group != 0 && !IsGroupCode(line.request.group))
        throw UsageError{u"--group: 2, 3, 4 или 99"_qs};
    return line;
}

// kReport has to stay in the command table, since the synopsis is read straight through the
// pointer findCommand returns.
int usage(QTextStream& err, const QString& why) {
    err << u"korvel report: "_qs << why << '\n'
        << u"Использование: korvel report "_qs << findCommand(kReport)->synopsis
        << u" [--settings ФАЙЛ] [--dsn ИМЯ] [--user ИМЯ]; справка: korvel --help\n"_qs;
    return 2;
}

}  // namespace

// Settings options may stand before the word, so the parsed rest is looked at and not the raw
// position.
bool isReportCommand(const QStringList& arguments) {
    try {
        return parseCommandLine(arguments).rest.value(0) == kReport;
    } catch (const SettingsError&) {
        // With faulty settings the first argument decides. The line still reaches
        // runReportCommand, whose own parse fails the same way and prints the usage.
        return arguments.value(1) == kReport;
    }
}

int runReportCommand(int& argc, char** argv) {
    QTextStream err(stderr);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLineSettings cli;
    ReportLine line;
    try {
        cli = parseCommandLine(arguments);
        // Branches off before parseReportLine, which applies this command's own options and rules.
        if (cli.rest.value(1) == u"bureau")
            return runBureauReport(argc, argv, cli);
        line = parseReportLine(cli.rest);
    } catch (const SettingsError& e) {
        return usage(err, e.text());
    } catch (const UsageError& e) {
        return usage(err, e.text);
    }
    // Declared outside the try block so that it outlives the Tdm and its connections created
    // there.
    const std::unique_ptr<QCoreApplication> app =
        ReportApplication(argc, argv, line.format == ExportFormat::Pdf);
    installQtTranslations();
    try {
        Tdm module(resolveConnectionSettings(cli, env));
        const TOrg org = SignInForCommand(module, cli, env, {0, 5, 8, 10});
        // Must precede the lookup below, which searches within the orgId of the restricted
        // request.
        ReportRequest request = RestrictedToViewer(line.request, org);
        const ReadRoute::Choice from = module.reads.choose();
        // Goes to stderr, so stdout carries nothing but the final line about the written file.
        if (!from.notice.isEmpty())
            err << from.notice << '\n';
        if (request.kind == ReportKind::Sheet)
            request.prgId = FindIpraByNumber(from.connection, line.ipraNumber, request.orgId);
        // The alert period is read over the main connection, while the lookup and the report use
        // the one the read route chose.
        const ReportContext context{Today(), ReadAlertPeriod(module.conPg), org.name};
        const Report report = BuildReport(from.connection, request, context);
        ExportReport(report, line.format, line.out);
        QTextStream(stdout) << u"Отчёт записан: "_qs << QDir::toNativeSeparators(line.out)
                            << u", строк: "_qs << report.rows.size() << '\n';
        return 0;
    } catch (const Error& e) {
        err << e.text() << '\n';
        return 1;
    }
}

}  // namespace korvel
