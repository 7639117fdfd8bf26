#include "import/import_run.h"

#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "import/file_ledger.h"
#include "import/import_file.h"
#include "import/ipra_apply.h"
#include "import/parallel_import.h"
#include "import/read_ahead.h"
#include "import/run_lock.h"
#include "import/run_texts.h"
#include "import/storable_check.h"
#include "import/stored_files_ahead.h"
#include "import/unread_file.h"
#include "platform/file_move.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace korvel {
namespace {

// The files in order, counted as they go: when a file ends the run, the counts say how far
// it got.
void importInto(const FileList& files, RunFiles& run) {
    RunOutcome& outcome = run.outcome;
    const int total = int(files.size());
    outcome.skipped = total;
    run.report.begin(total);
    const std::unique_ptr<StoredFilesAhead> stored = StoredFilesFor(files, run);
    // It is given a raw pointer to stored, so it is declared later and thus destroyed first.
    // next() is called once per file to keep step with the list.
    IpraReadAhead reader(files, run.settings.limits, stored.get());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        if (run.report.stopRequested()) {
            outcome.stopped = true;
            run.report.log(StoppedLine(outcome.handled, total));
            break;
        }
        if (stored)
            stored->advanceTo(outcome.handled);
        // Lowered before the import, while handled rises after it: if the third of 5 files ends
        // the run, both stand at 2 and that file is in neither.
        --outcome.skipped;
        const FileOutcome done = ImportOneFile(outcome.handled + 1, path, reader.next(), run);
        MoveAfterOutcome(path, done, run);
        ++outcome.handled;
        run.report.progress(outcome.handled, total);
        run.report.breathe();
    }
}

// A run that ends early counts what its ledger holds: a file whose commit was in doubt may
// have gone in after all. The ledger is asked as soon as the server answers again; when it
// does not, the counts stay as the run saw them (the next run puts its row right).
void countAsTheLedger(RunOutcome& outcome, FileLedger& ledger) {
    try {
        dm->conPg.ensureOpen();
        const FileLedger::Committed committed = ledger.committed();
        outcome.skipped -=
            (committed.stored - outcome.stored) + (committed.refused - outcome.refused);
        outcome.stored = committed.stored;
        outcome.refused = committed.refused;
    } catch (const Error&) {
        // no server: the run's own counts
    }
}

// Whether this database stores a file in one request, and this login may call it.
bool storesInOneRequest(Connection& connection) {
    // to_regprocedure gives null for a function that does not exist, the privilege test passes the
    // null on, and coalesce makes it false.
    QSqlQuery q = connection.run(
        u"select coalesce(has_function_privilege(to_regprocedure("
        "'public.korvel_store_ipra(jsonb)'), 'execute'), false)"_qs);
    return q.next() && q.value(0).toBool();
}

}  // namespace

RunOutcome ImportFiles(const FileList& files, RunReport& report,
                       const SenderNameOverrides& overrides, const ImportSettings& settings) {
    RunOutcome outcome;
    // With a null ledger no file is passed over as unchanged and none is recorded. The store
    // setting is used as given, without the check RunImportCommand makes.
    RunFiles run{report, overrides, settings, nullptr, outcome};
    importInto(files, run);
    return outcome;
}

RunOutcome RunImportCommand(RunReport& report, const FileListSource& chooseFiles,
                            const SenderNameOverrides& overrides, const ImportSettings& settings) {
    RunLock lock(dm->conPg, u"import"_qs, settings.waitSeconds);
    report.log(ImportStartLine());
    const ImportSettings& effective = settings;
    if (!effective.storeFile && !storesInOneRequest(dm->conPg))
        throw DbError(NoOneRequestStoreLine());
    RunOutcome outcome;
    if (const std::optional<FileList> files = chooseFiles()) {
        FileLedger ledger(dm->conPg, lock.runId(), std::make_shared<StoredContents>(files->size()));
        RunFiles run{report, overrides, effective, &ledger, outcome};
        try {
            if (settings.jobs > 1)
                ImportInParallel(*files, run, settings.jobs, lock.runId());
            else
                importInto(*files, run);
        } catch (const Error&) {
            countAsTheLedger(outcome, ledger);
            LogFileCounts(report, outcome, lock, RunEndedEarlyText());
            throw;
        }
    }
    LogFileCounts(report, outcome, lock, outcome.stopped ? RunStoppedText() : RunDoneText());
    report.log(ImportEndLine(outcome.added));
    return outcome;
}

}  // namespace korvel
