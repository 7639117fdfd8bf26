#pragma once

#include "import/import_settings.h"
#include "import/read_limits.h"
#include "import/run_report.h"

#include <QString>
#include <QStringList>

namespace korvel {

// The harvest handler: for the sender-name key, inserts the name into k_mo_names when no
// row has it yet (the database's equality, no trimming) and adds one to `newNames`; every
// other key is passed over.
void HarvestSenderName(const QString& key, const QString& value, int& newNames);

// The harvest of a list of files, in list order: the progress before each file is read,
// the sender names of each file harvested, each statement committing on its own. A file
// that cannot be parsed gets the report's message and a log line, a refused file a log
// line; the run goes on. A statement the database rejects ends the run (a log line, the
// error rethrown with the file named); names inserted before stay. A stop request is
// honoured between two files.
RunOutcome HarvestFiles(const FileList& files, RunReport& report,
                        const IpraReadLimits& limits = {});

// The harvest command without its window, holding the run lock (RunBusy when another run
// keeps it past settings.waitSeconds): the log's first line, the file list, the files,
// the line counting its files (also when an error ended the run), the closing line with the
// count of new names (not written then).
RunOutcome RunHarvestCommand(RunReport& report, const FileListSource& chooseFiles,
                             const ImportSettings& settings = {});

}  // namespace korvel
