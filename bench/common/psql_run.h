#pragma once

#include <QString>

namespace korvel::bench {

// Runs `sql` once through psql on `database` of the throwaway cluster (KORVEL_PGHOST,
// KORVEL_PGPORT, KORVEL_USER, KORVEL_PASSWORD), its rows written unaligned to `outFile`:
// what the server and the wire cost a list, with no program in between. Throws when psql
// fails or takes longer than `timeoutMs`.
void runPsql(const QString& database, const QString& sql, const QString& outFile,
             int timeoutMs = 300000);

}  // namespace korvel::bench
