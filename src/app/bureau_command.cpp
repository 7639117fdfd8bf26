/*
 * Takes the bureau report from the command line to its exit status. The words are parsed into a
 * BureauLine while no application object exists yet; then the application is made, the command
 * signs in, the request is narrowed to what the login may see, and the documents are written.
 * Marking comes last, because it needs the versions the writing returns. A UsageError from parsing
 * ends in 2, an Error after that in 1.
 */
#include "app/bureau_command.h"

#include "app/command_sign_in.h"
#include "app/command_table.h"
#include "app/report_options.h"
#include "data/dm.h"
#include "data/errors.h"
#include "platform/qt_translations.h"
#include "records/bureau_sent.h"
#include "records/deadline_alert.h"
#include "reports/bureau_files.h"
#include "reports/bureau_read.h"
#include "reports/report_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace korvel {

namespace {

// What the command line asked for. An empty format or out means the option was not given, or was
// given with an empty value; parseBureauLine refuses both.
struct BureauLine {
    ReportRequest request;
    QString format;
    QString out;
    bool markSent = false;
};

// rest: "report", "bureau", then options with their values, and --mark-sent alone.
BureauLine parseBureauLine(QStringList rest) {
    BureauLine line;
    // Taken out before EachOption, which hands over each option with a value: left in, the flag
    // would claim the word after it.
    line.markSent = rest.removeAll(u"--mark-sent"_qs) > 0;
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
        // findCommand returns null for a name it does not know, so the word here must stay equal
        // to the entry's name in commandTable.
        err << u"korvel report bureau: "_qs << e.text << '\n'
            << u"Использование: korvel report "_qs << findCommand(u"report"_qs)->synopsis
            << u" [--settings ФАЙЛ] [--dsn ИМЯ] [--user ИМЯ]; справка: korvel --help\n"_qs;
        return 2;
    }
    // The format decides which application is made, so this has to follow the parsing; the pointer
    // keeps the application alive until the function returns.
    const std::unique_ptr<QCoreApplication> app =
        ReportApplication(argc, argv, line.format == u"pdf");
    installQtTranslations();
    try {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        Tdm module(resolveConnectionSettings(cli, env));
        const TOrg org = SignInForCommand(module, cli, env, {0, 5, 8, 10});
        // Everything below has to use this request, not line.request, which does not carry the
        // restriction to the viewer.
        const ReportRequest request = RestrictedToViewer(line.request, org);
        // Marking what it writes, a run writes the reports to send: what was sent and has not
        // changed since is not written (nor marked) again.
        BureauSelection selection{request.from, request.to, request.orgId, Today()};
        selection.toSend = line.markSent;
        // Read where the other reports read (a standby when the settings name one).
        const ReadRoute::Choice from = module.reads.choose();
        if (!from.notice.isEmpty())
            err << from.notice << '\n';
        // Sign-in also admits levels 0 and 5, so marking has its own check. It stands before the
        // writing, so that a refusal leaves no files behind.
        if (line.markSent && !MayMarkSent(org.lvl))
            throw Error(
                u"Уровень доступа %1 не отмечает отправку сведений в бюро (--mark-sent): "
                "ничего не записано"_qs.arg(org.lvl));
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
        if (line.markSent) {
            // What was written, at the versions it was read at: a report changed since is
            // refused (all of them), and the next run writes it again.
            QList<SentMark> marks;
            for (const auto& [prgId, version] : written.versions)
                marks.append({prgId, version});
            // Marks go through module.conPg, not from.connection: the reading side may be a
            // standby, which takes no writes. If this throws, the files stay written and the
            // status is 1.
            QTextStream(stdout) << u"Отмечено как отправленные: "_qs
                                << MarkSentToBureau(module.conPg, marks) << '\n';
        }
        return 0;
    } catch (const Error& e) {
        err << e.text() << '\n';
        return 1;
    }
}

}  // namespace korvel
