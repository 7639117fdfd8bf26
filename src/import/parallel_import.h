#pragma once

#include "import/import_file.h"

namespace korvel {

// The files of a run stored by `jobs` workers at once, each on a connection of its own
// signed in as the run's (dm->conPg), with the run's ledger `runId`. The files of one
// programme (one document Id) all go to the same worker, in list order, so the rows are
// those a run of one worker leaves; files are read `jobs` at a time. Log lines, progress and
// moves come on this thread in list order, as each file's turn comes; a stop asked between
// two files stops handing out files, and the files handed out are finished. A file whose
// error ends the run stops the handing out too: the files handed out before it are
// finished, the rest are skipped, and the error is rethrown once they are told.
void ImportInParallel(const FileList& files, RunFiles& run, int jobs, int runId);

}  // namespace korvel
