#include "import/import_run.h"

#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "import/ipra_apply.h"
#include "import/read_ahead.h"
#include "import/run_lock.h"
#include "import/run_texts.h"
#include "import/storable_check.h"
#include "import/unread_file.h"

namespace korvel {
namespace {

// The run ends at `path`: a log line, and the same kind of error with the file named.
template <class E>
[[noreturn]] void endRun(const E& error, const QString& path, RunReport& report) {
    report.log(FileLine(path, u"- загрузка прервана: "_qs + error.text()));
    throw E(WithFileName(error.text(), path));
}

// Called inside a catch block.
[[noreturn]] void rethrowNamingFile(const QString& path, RunReport& report) {
    try {
        throw;
    } catch (const ConversionError& e) {
        endRun(e, path, report);
    } catch (const DbError& e) {
        endRun(e, path, report);
    } catch (const Error& e) {
        endRun(e, path, report);
    }
}

void logSkippedGroups(const QString& path, const TPRG& record, RunReport& report) {
    for (const auto& group : record.eventGroups) {
        if (!TPRG::StoredGroupType(group->typeId)) {
            report.log(FileLine(path,
                                u"- группа мероприятий с кодом %1 не загружена: "
                                "известны коды 34, 35, 36 и 37"_qs.arg(group->typeId)));
        }
    }
}

// One file, as the read-ahead has read it; counts it in `outcome`.
void importFile(const QString& path, IpraReadAhead::File read, RunReport& report,
                const SenderNameOverrides& overrides, RunOutcome& outcome) {
    if (read.error) {
        try {
            std::rethrow_exception(read.error);
        } catch (const Error&) {
            rethrowNamingFile(path, report);
        }
    }
    TPRG& record = read.record;
    if (!ReportUnreadFile(path, read.result, report, u"не загружен"_qs)) {
        ++outcome.refused;
        return;
    }
    if (const QString why = WhyNotStorable(record); !why.isEmpty()) {
        report.log(FileLine(path, u"не загружен: "_qs + why));
        ++outcome.refused;
        return;
    }
    logSkippedGroups(path, record, report);
    int fileAdded = 0;
    try {
        // A file's commands travel with its finds, and a find that its own writes answer
        // is not sent: fewer round trips, the same rows.
        Transaction transaction(dm->conPg, Transaction::Commands::DeferCommands);
        record.Save(fileAdded, overrides, StoreFinds::KnownRows);
        transaction.commit();
    } catch (const Error&) {
        rethrowNamingFile(path, report);  // the transaction has rolled the file back
    }
    outcome.added += fileAdded;  // counted once committed
    ++outcome.stored;
}

// The files in order, counted in `outcome` as they go: when a file ends the run, the
// counts say how far it got.
void importInto(const QStringList& files, RunReport& report, const SenderNameOverrides& overrides,
                const ImportSettings& settings, RunOutcome& outcome) {
    const int total = int(files.size());
    outcome.skipped = total;
    report.begin(total);
    IpraReadAhead reader(files, settings.limits);
    for (const QString& path : files) {
        if (report.stopRequested()) {
            outcome.stopped = true;
            report.log(StoppedLine(outcome.handled, total));
            break;
        }
        --outcome.skipped;
        importFile(path, reader.next(), report, overrides, outcome);
        ++outcome.handled;
        report.progress(outcome.handled, total);
        report.breathe();
    }
}

}  // namespace

RunOutcome ImportFiles(const QStringList& files, RunReport& report,
                       const SenderNameOverrides& overrides, const ImportSettings& settings) {
    RunOutcome outcome;
    importInto(files, report, overrides, settings, outcome);
    return outcome;
}

RunOutcome RunImportCommand(RunReport& report, const FileListSource& chooseFiles,
                            const SenderNameOverrides& overrides, const ImportSettings& settings) {
    RunLock lock(dm->conPg, u"import"_qs, settings.waitSeconds);
    report.log(ImportStartLine());
    RunOutcome outcome;
    if (const std::optional<QStringList> files = chooseFiles()) {
        try {
            importInto(*files, report, overrides, settings, outcome);
        } catch (const Error&) {
            ++outcome.refused;  // the file that ended the run is not stored
            LogFileCounts(report, outcome, lock, RunEndedEarlyText());
            throw;
        }
    }
    LogFileCounts(report, outcome, lock, outcome.stopped ? RunStoppedText() : RunDoneText());
    report.log(ImportEndLine(outcome.added));
    return outcome;
}

}  // namespace korvel
