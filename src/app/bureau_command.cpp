#include "app/bureau_command.h"

#include "app/command_sign_in.h"
#include "app/command_table.h"
#include "app/report_options.h"
#include "data/dm.h"
#include "data/errors.h"
#include "platform/qt_translations.h"
#include "records/deadline_alert.h"
#include "reports/bureau_files.h"
#include "reports/bureau_read.h"
#include "reports/report_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace korvel {

namespace {

struct BureauLine {
    ReportRequest request;
    QString format;
    QString out;
};

// rest: "report", "bureau", then options with their values.
BureauLine parseBureauLine(const QStringList& rest) {
    BureauLine line;
    EachOption(rest, 2, [&](const QString& option, const QString& value) {
        if (TakePeriodOption(line.request, option, value))
            return;
        if (option == u"--format") {
            if (!BureauWriterOfWord(value) && !BureauBatchWriterOfWord(value))
                throw UsageError{u"--format: "_qs + BureauFormatWords().join(u", "_qs)};
            line.format = value;
        } else if (option == u"--out")
            line.out = value;
        else
            throw UsageError{u"неизвестный параметр: "_qs + option};
    });
    if (line.format.isEmpty())
        throw UsageError{u"не указан --format"_qs};
    if (line.out.isEmpty())
        throw UsageError{u"не указан --out"_qs};
    CheckPeriod(line.request);
    return line;
}

}  // namespace

int runBureauReport(int& argc, char** argv, const CommandLineSettings& cli) {
    QTextStream err(stderr);
    BureauLine line;
    try {
        line = parseBureauLine(cli.rest);
    } catch (const UsageError& e) {
        err << u"korvel report bureau: "_qs << e.text << '\n'
            << u"Использование: korvel report "_qs << findCommand(u"report"_qs)->synopsis
            << u" [--settings ФАЙЛ] [--dsn ИМЯ] [--user ИМЯ]; справка: korvel --help\n"_qs;
        return 2;
    }
    const std::unique_ptr<QCoreApplication> app =
        ReportApplication(argc, argv, line.format == u"pdf");
    installQtTranslations();
    try {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        Tdm module(resolveConnectionSettings(cli, env));
        const TOrg org = SignInForCommand(module, cli, env, {0, 5, 8, 10});
        const ReportRequest request = RestrictedToViewer(line.request, org);
        const BureauSelection selection{request.from, request.to, request.orgId, Today()};
        // Read where the other reports read (a standby when the settings name one).
        const ReadRoute::Choice from = module.reads.choose();
        if (!from.notice.isEmpty())
            err << from.notice << '\n';
        const BureauWritten written =
            WriteBureauDocuments(from.connection, selection, line.format, line.out);
        if (BureauBatchWriterOfWord(line.format))
            QTextStream(stdout) << u"Реестр для бюро записан: "_qs
                                << QDir::toNativeSeparators(written.files.value(0))
                                << u", ИПРА: "_qs << written.documents << '\n';
        else
            QTextStream(stdout) << u"Сведения для бюро записаны: "_qs
                                << QDir::toNativeSeparators(line.out) << u", файлов: "_qs
                                << written.files.size() << '\n';
        return 0;
    } catch (const Error& e) {
        err << e.text() << '\n';
        return 1;
    }
}

}  // namespace korvel
