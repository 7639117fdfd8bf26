#pragma once

#include "data/errors.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korvel {

class SettingsValues;

// Where the program finds its database: an ODBC data-source name (or a full
// ODBC connection string), the account and its password. No password is built
// in; when none is given the driver's own means (libpq's PGPASSFILE, .pgpass)
// apply.
//
// How a desk signs in (connection/auth): Shared, through one database account for every
// desk whose sessions the server ties to the login that signed in; Database, as the typed
// login's own database role. A command-line run signs in as a login of [signin] in shared
// mode (app/command_sign_in.h), and as user/password (or
// ~/.pgpass) in database mode.
enum class SignInMode { Shared, Database };

struct ConnectionSettings {
    QString dataSource;
    QString user = QStringLiteral("postgres");
    QString password;
    SignInMode auth = SignInMode::Shared;
    // Seconds of silence after which the client probes the server (connection/keepalive_seconds);
    // a server that stays silent through three probes is taken as gone. 0: the driver's own.
    int keepaliveSeconds = 60;
    // The server ends a statement that runs longer (0: the server's own setting). The
    // scheduled commands set it, so that a statement stuck behind a lock ends the run.
    int statementTimeoutSeconds = 0;
    // A hot standby for the heavy reads, reports and their exports (connection/read_dsn,
    // KORVEL_READ_DSN): a data source or connection string as dataSource, the same account.
    // Database sign-in mode only: a shared-mode sign-in is written on the server, which a
    // standby cannot do. Empty: everything reads from dataSource.
    QString readDataSource;
    // How long a read waits for the standby to replay what the primary has committed
    // (connection/read_max_lag_seconds); then it reads from the primary.
    int readWaitSeconds = 5;
};

// Command-line options understood everywhere the program connects.
struct CommandLineSettings {
    QString settingsFile;  // --settings FILE
    QString dataSource;    // --dsn NAME
    QString user;          // --user NAME
    QStringList rest;      // everything else, in order
};

CommandLineSettings parseCommandLine(const QStringList& arguments);

// The settings file: --settings, else KORVEL_SETTINGS, else the platform's
// usual place (~/.config/korvel/korvel.ini, %APPDATA%\korvel\korvel.ini).
QString settingsFilePath(const CommandLineSettings& cli, const QProcessEnvironment& env);

// Settings file, then environment (KORVEL_DSN, KORVEL_USER, KORVEL_PASSWORD, KORVEL_AUTH),
// then command line, each overriding the one before. Throws SettingsError
// naming the setting when the data source is missing.
// What resolveConnectionSettings throws when no data source is given anywhere: a first
// start, which the window answers with the connection dialog.
class MissingDataSourceError : public SettingsError {
  public:
    using SettingsError::SettingsError;
};

ConnectionSettings resolveConnectionSettings(const CommandLineSettings& cli,
                                             const QProcessEnvironment& env);
// The same from the settings file as read once at start (data/settings_values.h).
ConnectionSettings resolveConnectionSettings(const CommandLineSettings& cli,
                                             const QProcessEnvironment& env,
                                             const SettingsValues& file);

}  // namespace korvel
