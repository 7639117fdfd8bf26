#pragma once

#include "import/read_limits.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korvel {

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
    // How a file's rows go to the server: in one prepared request that stores them all and
    // commits on its own, or as the store's statements one by one in the file's
    // transaction (settings: import/store=statements), which the benchmark compares with it.
    // The rows are the same.
    enum class Store { OneRequest, Statements };
    Store store = Store::OneRequest;
};

// The statement timeout of the settings file; the default when the key is absent. Throws
// SettingsError naming the key when its value is not a whole number of at least 0.
int LoadStatementTimeout(const QString& settingsFile, int fallback);
// import/store of the settings file: "request" (the default) or "statements". Throws
// SettingsError naming the key for another value.
ImportSettings::Store LoadStoreMode(const QString& settingsFile);

}  // namespace korvel
