#pragma once

#include <QString>
#include <QStringList>

namespace korvel::bench {

// The runs the benchmark measures, each in a process of its own (bench_import --run KIND
// FOLDER) on a fresh empty database, so that each one's time and peak memory are its own as
// they are for "korvel import". Each prints one line of "name=value" figures.
//
//   new      the import of FOLDER as the page and the command line run it, then its
//            re-import, then round trips of one prepared statement (in a transaction and
//            committing on its own); peak memory; transactions per file counted by the
//            server
//   literal  the same import with every statement committing on its own; statements per
//            file counted by the server (each statement is a transaction of its own)
inline const QString kRunOption = QStringLiteral("--run");
int RunMeasured(const QString& kind, const QString& folder);

}  // namespace korvel::bench
