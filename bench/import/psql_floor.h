#pragma once

#include "child_process.h"

#include <QString>
#include <QStringList>

namespace korvel::bench {

// What the server needs at the least to take the import's rows: psql sending, for each new
// file, the rows the import writes for it (programme, groups, organisation row, persons,
// addresses, documents and the ledger row) as one statement of chained inserts, one request
// and one transaction a file, with no parsing on the way.
//
// Writes that script for `files` (none of them stored yet) to `scriptPath`: the run's row,
// then one statement a file, the values as literals read from the files.
void WritePsqlFloorScript(const QStringList& files, const QString& scriptPath);

// The same rows in `sessions` scripts (file i in script i % sessions), each with a run row
// of its own, for as many psql sessions at once: what eight workers need at the least.
QStringList WritePsqlFloorScripts(const QStringList& files, int sessions, const QString& stem);

// Runs the scripts at once, one psql each; the wall time of the slowest, exit 0 when all
// ended well.
ChildRun RunPsqlScriptsAtOnce(const QStringList& scriptPaths, const QString& database,
                              const QString& login, const QString& password);

// Runs the script with psql on database `database` of the cluster of the environment
// (KORVEL_PGHOST, KORVEL_PGPORT) as the role `login`, as the import's login signs in.
ChildRun RunPsqlScript(const QString& scriptPath, const QString& database, const QString& login,
                       const QString& password);

}  // namespace korvel::bench
