#pragma once

#include <QString>

namespace korvel::bench {

// bench_import --run literal FOLDER: in a process of its own, on a fresh empty database,
// the import of FOLDER with every statement committing on its own (the same steps as
// "korvel import" without its transaction per file), then round trips of one prepared
// statement in a transaction and committing on its own. Prints one line of "name=value"
// figures; the statements are counted by the server, each being a transaction of its own.
inline const QString kRunOption = QStringLiteral("--run");
int RunMeasured(const QString& kind, const QString& folder);

}  // namespace korvel::bench
