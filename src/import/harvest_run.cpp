/*
 * Reads the sender names out of a list of files and inserts the unknown ones into the database.
 * RunHarvestCommand takes the run lock, gets the list and hands it to harvestInto, which
 * HarvestFiles also uses without lock or summary; harvestFile reads one file and passes its names
 * on one by one. They all add to one RunOutcome passed by reference, so RunHarvestCommand can
 * still log the counts after an error.
 */
#include "import/harvest_run.h"

#include "data/dm.h"
#include "data/errors.h"
#include "import/ipra_reader.h"
#include "import/run_lock.h"
#include "import/run_texts.h"
#include "import/unread_file.h"
#include "records/query_read.h"

namespace korvel {
namespace {

void harvestFile(const QString& path, RunReport& report, const IpraReadLimits& limits,
                 RunOutcome& outcome) {
    QStringList names;
    const IpraReadResult read = ReadIpraSenderNames(path, names, limits);
    if (!ReportUnreadFile(path, read, report, u"не прочитан"_qs)) {
        ++outcome.refused;
        return;
    }
    try {
        // Each name is looked up after the one before it was inserted, so a name repeated in the
        // file is added and counted once.
        for (const QString& name : names) {
            HarvestSenderName(kSenderNameKey.toString(), name, outcome.added);
        }
    } catch (const DbError& e) {
        ++outcome.refused;
        report.log(FileLine(path, u"- обновление прервано: "_qs + e.text()));
        throw DbError(WithFileName(e.text(), path));
    }
    ++outcome.stored;
}

void harvestInto(const FileList& files, RunReport& report, const IpraReadLimits& limits,
                 RunOutcome& outcome) {
    const int total = int(files.size());
    // Every file starts as skipped and leaves that count when its turn comes: a stop after 2 of 5
    // files leaves handled 2 and skipped 3.
    outcome.skipped = total;
    report.begin(total);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        if (report.stopRequested()) {
            outcome.stopped = true;
            report.log(StoppedLine(outcome.handled, total));
            break;
        }
        --outcome.skipped;
        // Counted ahead of the work, so a file that ends the run is among the handled ones.
        ++outcome.handled;
        report.progress(outcome.handled, total);  // before the file, as the harvest always did
        report.breathe();
        harvestFile(path, report, limits, outcome);
    }
}

}  // namespace

void HarvestSenderName(const QString& key, const QString& value, int& newNames) {
    if (key != kSenderNameKey) {
        return;
    }
    dm->adoqFindRName.setText(u"rname"_qs, value);
    if (QueryRead(dm->adoqFindRName)->eof()) {
        ++newNames;
        dm->adocRNameIns.setText(u"rname"_qs, value);
        dm->adocRNameIns.execute();
    }
}

RunOutcome HarvestFiles(const FileList& files, RunReport& report, const IpraReadLimits& limits) {
    RunOutcome outcome;
    harvestInto(files, report, limits, outcome);
    return outcome;
}

RunOutcome RunHarvestCommand(RunReport& report, const FileListSource& chooseFiles,
                             const ImportSettings& settings) {
    RunLock lock(dm->conPg, u"harvest"_qs, settings.waitSeconds);
    report.log(HarvestStartLine());
    RunOutcome outcome;
    // Without a list no file is handled, but the counts and the closing line are still written.
    if (const std::optional<FileList> files = chooseFiles()) {
        try {
            harvestInto(*files, report, settings.limits, outcome);
        } catch (const Error&) {
            LogFileCounts(report, outcome, lock, RunEndedEarlyText());
            throw;
        }
    }
    LogFileCounts(report, outcome, lock, outcome.stopped ? RunStoppedText() : RunDoneText());
    report.log(HarvestEndLine(outcome.added));
    return outcome;
}

}  // namespace korvel
