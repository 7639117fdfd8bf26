#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korvel {

// Where the program finds its database: an ODBC data-source name (or a full
// ODBC connection string), the account and its password. No password is built
// in; when none is given the driver's own means (libpq's PGPASSFILE, .pgpass)
// apply.
struct ConnectionSettings {
    QString dataSource;
    QString user = QStringLiteral("postgres");
    QString password;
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

// Settings file, then environment (KORVEL_DSN, KORVEL_USER, KORVEL_PASSWORD),
// then command line, each overriding the one before. Throws SettingsError
// naming the setting when the data source is missing.
ConnectionSettings resolveConnectionSettings(const CommandLineSettings& cli,
                                             const QProcessEnvironment& env);

}  // namespace korvel
