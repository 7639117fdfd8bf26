#pragma once

#include <QString>

namespace korvel::bench {

// The account psql connects as, and a statement it runs first in the same session (a
// shared-mode sign-in); empty: the cluster's superuser (KORVEL_USER, KORVEL_PASSWORD).
struct PsqlAccount {
    QString user;
    QString password;
    QString first;
};

// Runs `sql` once through psql on `database` of the throwaway cluster (KORVEL_PGHOST,
// KORVEL_PGPORT), its rows written unaligned to `outFile`: what the server and the wire cost
// a list, with no program in between. Throws when psql fails or takes longer than
// `timeoutMs`.
void runPsql(const QString& database, const QString& sql, const QString& outFile,
             int timeoutMs = 300000, const PsqlAccount& account = {});

}  // namespace korvel::bench
