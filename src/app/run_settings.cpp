#include "app/run_settings.h"

#include "import/import_settings.h"
#include "import/sender_overrides.h"

namespace korvel {

RunSettings ResolveRunSettings(const CommandLineSettings& cli, const QProcessEnvironment& env,
                               SettingsValues file, bool import, int statementTimeoutSeconds) {
    RunSettings s;
    s.file = std::move(file);
    if (import)
        s.overrides = LoadSenderNameOverrides(s.file);
    s.limits = LoadReadLimits(s.file);
    s.statementTimeoutSeconds = LoadStatementTimeout(s.file, statementTimeoutSeconds);
    s.connection = resolveConnectionSettings(cli, env, s.file);
    // A scheduled run must not wait forever on a statement stuck behind another's lock.
    s.connection.statementTimeoutSeconds = s.statementTimeoutSeconds;
    return s;
}

}  // namespace korvel
