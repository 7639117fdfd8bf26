#pragma once

#include "data/connection_settings.h"
#include "records/org.h"

#include <QList>
#include <QProcessEnvironment>

namespace korvel {

class Tdm;
class SettingsValues;

// Signs a command in as a login of k_login, as the login dialog does, without asking.
// Shared mode: the login and password come from the settings file ([signin] login,
// password), overridden by KORVEL_LOGIN and KORVEL_LOGIN_PASSWORD. Database mode: the
// command is its connection's own account (connection/user), its password from the
// settings, the environment or ~/.pgpass. Never from the command line.
// Returns the organisation and level it acts for. Throws Error with the text to show when
// there is no login, it does not verify, the organisation is not authorised, the stored
// password is not a hash, the version differs, or the level is not among `levels`; the
// command then exits with 1.
TOrg SignInForCommand(Tdm& dm, const CommandLineSettings& cli, const QProcessEnvironment& env,
                      const QList<int>& levels);
// The same with the settings file as read once at start (data/settings_values.h).
TOrg SignInForCommand(Tdm& dm, const SettingsValues& file, const QProcessEnvironment& env,
                      const QList<int>& levels);

}  // namespace korvel
