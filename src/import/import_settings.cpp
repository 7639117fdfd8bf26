/*
 * Reads two import settings from an INI file, opening it anew on each call. A missing file or key
 * gives the default, while a value that is present but does not fit throws SettingsError with the
 * path and the key.
 */
#include "import/import_settings.h"

#include "data/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korvel {

int LoadStatementTimeout(const QString& settingsFile, int fallback) {
    if (!QFileInfo::exists(settingsFile))
        return fallback;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QString key = u"import/statement_timeout_seconds"_qs;
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Blanks around the number are dropped. "0" passes, while "-5", "1.5" and an empty value throw
    // instead of falling back.
    const int seconds = value.toString().trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        throw SettingsError(u"Файл настроек %1, ключ %2: нужно целое число не меньше нуля"_qs.arg(
            QDir::toNativeSeparators(settingsFile), key));
    return seconds;
}

ImportSettings::Store LoadStoreMode(const QString& settingsFile) {
    if (!QFileInfo::exists(settingsFile))
        return ImportSettings::Store::OneRequest;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QString key = u"import/store"_qs;
    const QString value = settings.value(key, u"request"_qs).toString().trimmed();
    // The comparison is exact, so "Request" throws.
    if (value == u"request"_qs)
        return ImportSettings::Store::OneRequest;
    if (value == u"statements"_qs)
        return ImportSettings::Store::Statements;
    throw SettingsError(u"Файл настроек %1, ключ %2: нужно request или statements"_qs.arg(
        QDir::toNativeSeparators(settingsFile), key));
}

}  // namespace korvel
