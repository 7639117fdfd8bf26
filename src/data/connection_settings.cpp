/*
 * Turns command-line arguments, environment variables and a settings file into one
 * ConnectionSettings, or throws a SettingsError. The arguments are parsed first, because they may
 * name the settings file; its values are then overlaid by the environment and last by the command
 * line. Checks that depend on several settings wait until all sources are merged. Nothing here
 * opens a connection, and no state is kept between calls.
 */
#include "data/connection_settings.h"

#include "data/errors.h"

#include <QDir>
#include <QFileInfo>
#include "data/settings_values.h"

#include <QSettings>
#include <QStandardPaths>

namespace korvel {

// Scanning starts at 1 because element 0 is the program's own name. A repeated option overwrites
// its earlier value.
CommandLineSettings parseCommandLine(const QStringList& arguments) {
    CommandLineSettings out;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Accepts both spellings: "--dsn korvel" uses up two arguments by advancing the loop's own
        // i, "--dsn=korvel" only one. True means the argument was consumed and must not reach
        // rest.
        auto takeValue = [&](QString& into, QStringView option) {
            if (a == option) {
                if (i + 1 >= arguments.size())
                    throw SettingsError(QStringLiteral("Не задано значение параметра %1").arg(a));
                into = arguments.at(++i);
                return true;
            }
            // With "=" in the prefix, a longer word such as "--dsnx" does not match. Only the
            // first "=" separates, so "--dsn=DSN=a;UID=b" yields "DSN=a;UID=b".
            const QString prefix = option.toString() + u'=';
            if (a.startsWith(prefix)) {
                into = a.mid(prefix.size());
                return true;
            }
            return false;
        };
        if (takeValue(out.settingsFile, u"--settings") || takeValue(out.dataSource, u"--dsn") ||
            takeValue(out.user, u"--user"))
            continue;
        out.rest.append(a);
    }
    return out;
}

QString settingsFilePath(const CommandLineSettings& cli, const QProcessEnvironment& env) {
    if (!cli.settingsFile.isEmpty())
        return cli.settingsFile;
    if (env.contains(QStringLiteral("KORVEL_SETTINGS")))
        return env.value(QStringLiteral("KORVEL_SETTINGS"));
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("korvel/korvel.ini"));
}

ConnectionSettings resolveConnectionSettings(const CommandLineSettings& cli,
                                             const QProcessEnvironment& env) {
    const QString path = settingsFilePath(cli, env);
    // Only a file named by --settings has to exist; without one, the environment and command line
    // may still supply enough.
    if (!cli.settingsFile.isEmpty() && !QFileInfo::exists(path))
        throw SettingsError(QStringLiteral("Файл настроек не найден: %1").arg(path));
    return resolveConnectionSettings(cli, env, SettingsValues::Read(path));
}

ConnectionSettings resolveConnectionSettings(const CommandLineSettings& cli,
                                             const QProcessEnvironment& env,
                                             const SettingsValues& file) {
    ConnectionSettings s;
    QString auth;
    const QString path = file.path();
    // Repeated here because callers may enter with values they have already read.
    if (!cli.settingsFile.isEmpty() && !file.exists())
        throw SettingsError(QStringLiteral("Файл настроек не найден: %1").arg(path));
    if (file.exists()) {
        s.dataSource = file.value(QStringLiteral("connection/dsn")).toString();
        s.user = file.value(QStringLiteral("connection/user"), s.user).toString();
        s.password = file.value(QStringLiteral("connection/password")).toString();
        auth = file.value(QStringLiteral("connection/auth")).toString();
        // An absent key leaves the default from ConnectionSettings, while a present one must be a
        // whole number: "0" is accepted, "-1", "abc" and an empty value throw.
        auto seconds = [&](const QString& key, int& into) {
            const QVariant value = file.value(key);
            if (!value.isValid())
                return;
            bool ok = false;
            into = value.toString().trimmed().toInt(&ok);
            if (!ok || into < 0)
                throw SettingsError(
                    QStringLiteral("Файл настроек %1, ключ %2: нужно целое число не меньше нуля")
                        .arg(QDir::toNativeSeparators(path), key));
        };
        seconds(QStringLiteral("connection/keepalive_seconds"), s.keepaliveSeconds);
        seconds(QStringLiteral("connection/read_max_lag_seconds"), s.readWaitSeconds);
        s.readDataSource = file.value(QStringLiteral("connection/read_dsn")).toString().trimmed();
    }
    // A variable that is set but empty still overrides: an empty KORVEL_READ_DSN switches off the
    // file's read_dsn. An empty command-line value, by contrast, counts as not given.
    auto fromEnv = [&](const char* name, QString& into) {
        const QString key = QString::fromLatin1(name);
        if (env.contains(key))
            into = env.value(key);
    };
    fromEnv("KORVEL_DSN", s.dataSource);
    fromEnv("KORVEL_USER", s.user);
    fromEnv("KORVEL_PASSWORD", s.password);
    fromEnv("KORVEL_AUTH", auth);
    fromEnv("KORVEL_READ_DSN", s.readDataSource);
    // Normalised after merging, so " Database " is accepted from either source.
    auth = auth.trimmed().toLower();
    if (auth.isEmpty() || auth == u"shared")
        s.auth = SignInMode::Shared;
    else if (auth == u"database")
        s.auth = SignInMode::Database;
    else
        throw SettingsError(QStringLiteral("Неизвестный способ входа connection/auth=%1: "
                                           "допустимы shared и database")
                                .arg(auth));
    if (!cli.dataSource.isEmpty())
        s.dataSource = cli.dataSource;
    if (!cli.user.isEmpty())
        s.user = cli.user;

    // Has its own exception type so that a caller can tell it from other settings errors.
    if (s.dataSource.trimmed().isEmpty())
        throw MissingDataSourceError(
            QStringLiteral("Не задан источник данных ODBC (параметр connection/dsn в файле "
                           "%1, переменная KORVEL_DSN или ключ --dsn)")
                .arg(QDir::toNativeSeparators(path)));
    // Tests the merged mode, so read_dsn with no auth given is refused too, since empty means
    // Shared.
    if (!s.readDataSource.trimmed().isEmpty() && s.auth == SignInMode::Shared)
        throw SettingsError(QStringLiteral(
            "Чтение с резервного сервера (connection/read_dsn) возможно только при входе под "
            "собственной учётной записью базы данных (connection/auth=database): вход через "
            "общую учётную запись записывается на основном сервере, а резервный сервер "
            "запись не принимает. Уберите connection/read_dsn или смените способ входа."));
    // The user defaults to "postgres", so this fires only when a source sets it blank.
    if (s.user.trimmed().isEmpty())
        throw SettingsError(QStringLiteral(
            "Не задан пользователь базы данных (connection/user, KORVEL_USER или --user)"));
    return s;
}

}  // namespace korvel
