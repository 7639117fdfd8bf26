#pragma once

#include "import/run_report.h"
#include "records/prg.h"

#include <QString>
#include <QStringList>

namespace korvel {

// The import of a list of files into the database of `dm`, in list order. Per file: a
// fresh record is read and, when it can be stored, stored in one transaction (all its
// rows or none). The run goes on past a file that cannot be parsed (the report's message
// and a log line), a file refused by the reading rules, a file without identifier or
// owner, and a group whose type code is not 34-37 (each a log line naming the file). A
// conversion error or a statement the database rejects ends the run: a log line, and the
// error rethrown with the file named in its text; files before it stay stored. After
// every file the report gets the progress and breathes; a stop request is honoured
// between two files.
RunOutcome ImportFiles(const QStringList& files, RunReport& report,
                       const SenderNameOverrides& overrides);

// The import command without its window: the log's first line, the file list, the
// files, the closing line with the count of new records (not written when an error ended
// the run).
RunOutcome RunImportCommand(RunReport& report, const FileListSource& chooseFiles,
                            const SenderNameOverrides& overrides);

}  // namespace korvel
