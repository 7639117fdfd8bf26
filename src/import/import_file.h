#pragma once

#include "import/file_list.h"
#include "import/import_settings.h"
#include "import/read_ahead.h"
#include "import/run_report.h"
#include "import/sender_overrides.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

class FileLedger;
class StoredFilesAhead;

// What every file of a run shares.
struct RunFiles {
    RunReport& report;
    const SenderNameOverrides& overrides;
    const ImportSettings& settings;
    FileLedger* ledger;  // none for a list imported outside a run
    RunOutcome& outcome;
};

enum class FileOutcome { Stored, Unchanged, Refused };

// One file, the `seq`-th of the list, as the read-ahead has read it: stored in its own
// transaction, passed over as unchanged, or refused; counted in run.outcome. An error that
// ends the run is logged and rethrown with the file named (the file counted as refused, or
// as stored when a commit whose answer was lost turns out to have gone through).
FileOutcome ImportOneFile(int seq, const QString& path, IpraReadAhead::File read, RunFiles& run);

// What tells the files of `files` whose content the run's ledger holds, before they are
// parsed; none when there is no ledger or every file is stored again (--force).
std::unique_ptr<StoredFilesAhead> StoredFilesFor(const FileList& files, RunFiles& run);

// A file whose outcome is committed goes where the settings send it; a clash of names or
// a failure is logged.
void MoveAfterOutcome(const QString& path, FileOutcome outcome, RunFiles& run);

}  // namespace korvel
