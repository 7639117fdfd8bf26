#pragma once

#include "data/connection_settings.h"
#include "data/settings_values.h"
#include "import/read_limits.h"
#include "records/prg.h"

#include <QProcessEnvironment>

namespace korvel {

// What a file command runs with, resolved once at its start from the command line, the
// environment and the settings file, which is read this once: the file as read (the
// sign-in takes its login from it), the connection, the sender overrides (the import's)
// and the import's read limits and statement timeout. A wrong setting throws SettingsError
// naming the file and the key, before anything connects.
struct RunSettings {
    SettingsValues file;
    ConnectionSettings connection;
    SenderNameOverrides overrides;
    IpraReadLimits limits;
    int statementTimeoutSeconds = 0;
};

// `file`: the settings file as read at the start (SettingsValues::Read of settingsFilePath).
RunSettings ResolveRunSettings(const CommandLineSettings& cli, const QProcessEnvironment& env,
                               SettingsValues file, bool import, int statementTimeoutSeconds);

}  // namespace korvel
