/*
 * Builds the warning about a settings file that holds a password and is readable by others, and
 * shows it in a dialog or writes it to a stream. The text comes from the two
 * exposedSettingsWarning overloads, one of which reads the file to learn whether it holds a
 * password and passes the answer to the other. An empty text means no warning, and the
 * warnAboutExposedSettings overloads then do nothing.
 */
#include "platform/settings_warning.h"

#include "platform/dialogs.h"
#include "platform/file_permissions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace korvel {

QString exposedSettingsWarning(const QString& settingsPath) {
    // Checked before QSettings is created, so a file that others cannot read is not parsed at all.
    if (settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile() ||
        !readableByOthers(settingsPath))
        return {};
    const QSettings file(settingsPath, QSettings::IniFormat);
    return exposedSettingsWarning(settingsPath,
                                  !file.value(u"connection/password"_qs).toString().isEmpty());
}

QString exposedSettingsWarning(const QString& settingsPath, bool holdsPassword) {
    // holdsPassword comes first, so without a password the file system is not asked.
    if (!holdsPassword || settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile() ||
        !readableByOthers(settingsPath))
        return {};
    const QString shown = QDir::toNativeSeparators(settingsPath);
    // The single arg() fills both places marked %1, so the path also appears in the command.
    return u"Файл настроек %1 содержит пароль и доступен для чтения другим пользователям. "
           "Закройте к нему доступ: chmod 600 %1"_qs.arg(shown);
}

void warnAboutExposedSettings(QWidget* parent, const QString& settingsPath) {
    if (const QString text = exposedSettingsWarning(settingsPath); !text.isEmpty())
        Dialogs::warn(parent, text);
}

void warnAboutExposedSettings(QWidget* parent, const QString& settingsPath, bool holdsPassword) {
    if (const QString text = exposedSettingsWarning(settingsPath, holdsPassword); !text.isEmpty())
        Dialogs::warn(parent, text);
}

void warnAboutExposedSettings(QTextStream& err, const QString& settingsPath, bool holdsPassword) {
    if (const QString text = exposedSettingsWarning(settingsPath, holdsPassword); !text.isEmpty()) {
        err << text << '\n';
        err.flush();
    }
}

void warnAboutExposedSettings(QTextStream& err, const QString& settingsPath) {
    if (const QString text = exposedSettingsWarning(settingsPath); !text.isEmpty()) {
        err << text << '\n';
        err.flush();
    }
}

}  // namespace korvel
