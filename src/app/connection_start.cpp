/*
 * Decides which connection settings the program goes on with and when the user has to be asked for
 * them. Settings are resolved from the command line, environment and file; if no data source turns
 * up, the dialog opens on what the file alone holds. After a save they are resolved again, so the
 * caller gets the effective settings and not the dialog's fields.
 */
#include "app/connection_start.h"

#include "app/connection_dialog.h"

#include "data/errors.h"
#include "data/settings_values.h"

#include <QFileInfo>
#include <QSettings>

namespace korvel {

namespace {

// What the settings file alone says. A first start offers database sign-in mode, the one
// that leaves a desk nothing to misuse; a file that names a mode keeps it.
ConnectionSettings fileSettings(const SettingsValues& file) {
    ConnectionSettings s;
    s.auth = SignInMode::Database;
    if (!file.exists())
        return s;
    // Spaces and case are ignored, so " Shared " counts as shared. Any other text, or no key at
    // all, leaves database sign-in.
    if (file.value(u"connection/auth"_qs).toString().trimmed().toLower() == u"shared")
        s.auth = SignInMode::Shared;
    s.dataSource = file.value(u"connection/dsn"_qs).toString();
    s.user = file.value(u"connection/user"_qs, s.user).toString();
    s.password = file.value(u"connection/password"_qs).toString();
    return s;
}

std::optional<ConnectionSettings> askAndSave(const ConnectionSettings& shown,
                                             const CommandLineSettings& cli,
                                             const QProcessEnvironment& env, QWidget* parent) {
    TfConnection dialog(shown, settingsFilePath(cli, env), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Resolved afresh because options and environment still take part after the save. Callers must
    // not reuse settings read before the dialog, which lack what it wrote.
    return resolveConnectionSettings(cli, env);
}

}  // namespace

std::optional<ConnectionSettings> startSettings(const CommandLineSettings& cli,
                                                const QProcessEnvironment& env, QWidget* parent) {
    return startSettings(cli, env, SettingsValues::Read(settingsFilePath(cli, env)), parent);
}

std::optional<ConnectionSettings> startSettings(const CommandLineSettings& cli,
                                                const QProcessEnvironment& env,
                                                const SettingsValues& file, QWidget* parent) {
    try {
        return resolveConnectionSettings(cli, env, file);
    } catch (const MissingDataSourceError&) {
        // Other errors from resolving pass through to the caller, so a faulty setting doesn't open
        // the dialog as if this were a first start. A user given on the command line replaces the
        // file's in the field shown.
        ConnectionSettings shown = fileSettings(file);
        if (!cli.user.isEmpty())
            shown.user = cli.user;
        return askAndSave(shown, cli, env, parent);
    }
}

std::optional<ConnectionSettings> editSettings(const CommandLineSettings& cli,
                                               const QProcessEnvironment& env, QWidget* parent) {
    ConnectionSettings shown;
    try {
        shown = resolveConnectionSettings(cli, env);
    } catch (const SettingsError&) {
    }
    // The dialog writes its password field to the file on saving, so a resolved password from the
    // environment would end up stored there. If resolving failed, the other fields show the
    // defaults of ConnectionSettings.
    shown.password = fileSettings(SettingsValues::Read(settingsFilePath(cli, env))).password;
    return askAndSave(shown, cli, env, parent);
}

}  // namespace korvel
