/*
 * Reads the statement timeout from the settings file; the overload taking a path loads the file
 * and hands its values to the other, which picks the fallback or checks the number.
 */
#include "import/import_settings.h"

#include "data/errors.h"
#include "data/settings_values.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korvel {

int LoadStatementTimeout(const QString& settingsFile, int fallback) {
    return LoadStatementTimeout(SettingsValues::Read(settingsFile), fallback);
}

int LoadStatementTimeout(const SettingsValues& settings, int fallback) {
    if (!settings.exists())
        return fallback;
    const QString settingsFile = settings.path();
    const QString key = u"import/statement_timeout_seconds"_qs;
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int seconds = value.toString().trimmed().toInt(&ok);
    // Zero passes, as it means no limit; "-1", "2.5" or "5m" throws instead of quietly taking the
    // fallback.
    if (!ok || seconds < 0)
        throw SettingsError(u"Файл настроек %1, ключ %2: нужно целое число не меньше нуля"_qs.arg(
            QDir::toNativeSeparators(settingsFile), key));
    return seconds;
}

}  // namespace korvel
