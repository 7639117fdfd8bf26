#pragma once

#include "import/read_limits.h"
#include "records/prg.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class FileLedger;
class SettingsValues;

// Where a stored file's ledger row goes: the run's ledger (none outside a run) and the
// file's place in the list, path, size and hash.
struct StoredFileRow {
    FileLedger* ledger;
    int seq;
    const QString& path;
    qint64 size;
    const QByteArray& sha256;
};
using FileStore = std::function<void(TPRG& record, int& added, const SenderNameOverrides& overrides,
                                     const StoredFileRow& row)>;

// How an import run treats its files, beyond the file list.
struct ImportSettings {
    IpraReadLimits limits;
    int waitSeconds = 0;  // for another run to end before this one starts
    // Store a file again even when its content is stored already (--force).
    bool force = false;
    // The server ends a statement of a scheduled run that takes longer (settings:
    // import/statement_timeout_seconds; 0: no limit).
    int statementTimeoutSeconds = 300;
    // For schedulers: folders the files go into once their outcome is committed, stored or
    // unchanged (--move-done) and refused (--move-failed); empty: they stay.
    QString moveDone;
    QString moveFailed;
    // Files stored at once, each worker on a connection of its own (--jobs); 1: one by one
    // on the run's own connection.
    int jobs = 1;
    // A file's rows go to the server in one prepared request that stores them all and
    // commits on its own (korvel_store_ipra). The tests set another store here to compare
    // the rows with it; the program never does.
    FileStore storeFile;
};

// The statement timeout of the settings file; the default when the key is absent. Throws
// SettingsError naming the key when its value is not a whole number of at least 0.
int LoadStatementTimeout(const QString& settingsFile, int fallback);
// The same from the settings file as read once (data/settings_values.h).
int LoadStatementTimeout(const SettingsValues& settings, int fallback);

}  // namespace korvel
