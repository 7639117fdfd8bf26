#include "import/harvest_run.h"

#include "data/dm.h"
#include "data/errors.h"
#include "import/ipra_reader.h"
#include "import/run_texts.h"
#include "import/unread_file.h"
#include "records/query_read.h"

namespace korvel {
namespace {

void harvestFile(const QString& path, RunReport& report, int& newNames) {
    QStringList names;
    const IpraReadResult read = ReadIpraSenderNames(path, names);
    if (!ReportUnreadFile(path, read, report, u"не прочитан"_qs))
        return;
    try {
        for (const QString& name : names) {
            HarvestSenderName(kSenderNameKey.toString(), name, newNames);
        }
    } catch (const DbError& e) {
        report.log(FileLine(path, u"- обновление прервано: "_qs + e.text()));
        throw DbError(WithFileName(e.text(), path));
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

RunOutcome HarvestFiles(const QStringList& files, RunReport& report) {
    RunOutcome outcome;
    const int total = int(files.size());
    report.begin(total);
    for (const QString& path : files) {
        if (report.stopRequested()) {
            outcome.stopped = true;
            report.log(StoppedLine(outcome.handled, total));
            break;
        }
        ++outcome.handled;
        report.progress(outcome.handled, total);  // before the file, as the harvest always did
        report.breathe();
        harvestFile(path, report, outcome.added);
    }
    return outcome;
}

RunOutcome RunHarvestCommand(RunReport& report, const FileListSource& chooseFiles) {
    report.log(HarvestStartLine());
    RunOutcome outcome;
    if (const std::optional<QStringList> files = chooseFiles()) {
        outcome = HarvestFiles(*files, report);
    }
    report.log(HarvestEndLine(outcome.added));
    return outcome;
}

}  // namespace korvel
