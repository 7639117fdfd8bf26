#pragma once

#include "import/import_settings.h"
#include "import/run_report.h"
#include "records/prg.h"

#include <QString>
#include <QStringList>

namespace korvel {

// The import of a list of files into the database of `dm`, in list order. Per file: a
// fresh record is read and, when it can be stored, stored in one transaction (all its
// rows or none). The run goes on past a file that cannot be parsed (the report's message
// and a log line), a file refused by the reading rules or past a limit of the reader, a
// value that does not convert, a file without identifier or owner (each a log line naming
// the file, counted as refused), and a group whose type code is not 34-37 (a log line). A
// statement the database rejects ends the run: a log line, and the error rethrown with the
// file named in its text; files before it stay stored. After every file the report gets
// the progress and breathes; a stop request is honoured between two files.
RunOutcome ImportFiles(const FileList& files, RunReport& report,
                       const SenderNameOverrides& overrides, const ImportSettings& settings = {});

// The import command without its window, holding the run lock (RunBusy when another run
// keeps it past settings.waitSeconds): the log's first line, the file list, the files,
// the line counting the files stored, unchanged, refused and skipped (also when an error
// ended the run), and the closing line with the count of new records (not written then).
// Each file stored or refused is recorded in the run's file ledger; a file whose content
// is recorded as stored is passed over as unchanged unless settings.force. When the
// connection goes during a file's commit, the ledger is asked, on a connection opened
// again, whether the file was stored, and the log says which before the run ends.
RunOutcome RunImportCommand(RunReport& report, const FileListSource& chooseFiles,
                            const SenderNameOverrides& overrides,
                            const ImportSettings& settings = {});

}  // namespace korvel
