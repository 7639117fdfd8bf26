/*
 * Builds a table of sender names by document identifier from one section of the settings file.
 * Arguments and environment lead to a path, the path to settings read into memory, and these to
 * the table. The raw text is checked before the parsed values are taken, since parsing drops the
 * quotes. The first bad line throws, so a caller gets a whole table or none.
 */
#include "import/sender_overrides.h"

#include "data/connection_settings.h"
#include "data/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include "data/settings_values.h"

#include <QSettings>

namespace korvel {
namespace {

const QString kSection = u"sender_overrides"_qs;

// 8+4+4+4+12 hexadecimal digits and four hyphens make the 36 characters the error text asks for;
// an upper-case key is refused.
bool isDocumentId(const QString& key) {
    static const QRegularExpression guid(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_qs);
    return guid.match(key).hasMatch();
}

SettingsError badLine(const QString& file, const QString& key, const QString& why) {
    return SettingsError(
        u"Файл настроек %1, раздел [%2], строка «%3»: %4"_qs.arg(file, kSection, key, why));
}

// QSettings trims an unquoted value and cuts it at ';' or ',': the names are checked in the
// file's text to begin with a quote, so that nothing of them is lost unnoticed.
void requireQuotedValues(const SettingsValues& settings) {
    bool inSection = false;
    for (const QByteArray& raw : settings.text().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Any other header ends the section, and lines before the first header are passed
            // over.
            inSection = line == u'[' + kSection + u']';
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Without an equals sign indexOf gives -1 and left(-1) keeps the whole line, so the error
        // still shows what was written.
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || !line.mid(equals + 1).trimmed().startsWith(u'"')) {
            throw badLine(settings.path(), key, u"название должно быть в двойных кавычках"_qs);
        }
    }
}

}  // namespace

SenderNameOverrides LoadSenderNameOverrides(const QString& settingsFile) {
    return LoadSenderNameOverrides(SettingsValues::Read(settingsFile));
}

SenderNameOverrides LoadSenderNameOverrides(const SettingsValues& settings) {
    SenderNameOverrides table;
    if (!settings.exists()) {
        return table;
    }
    requireQuotedValues(settings);
    for (const QString& key : settings.childKeys(kSection)) {
        if (!isDocumentId(key)) {
            throw badLine(settings.path(), key,
                          u"ключ должен быть идентификатором ИПРА из 36 строчных знаков"_qs);
        }
        // The raw check looks only at the opening quote, so a line with two quoted names gets this
        // far and is caught by its type.
        const QVariant name = settings.value(kSection + u'/' + key);
        if (name.typeId() != QMetaType::QString) {  // "a", "b" reads as a list
            throw badLine(settings.path(), key,
                          u"название должно быть одно, в двойных кавычках"_qs);
        }
        table.insert(key, name.toString());
    }
    return table;
}

SenderNameOverrides ConfiguredSenderNameOverrides(const QStringList& arguments,
                                                  const QProcessEnvironment& environment) {
    return LoadSenderNameOverrides(settingsFilePath(parseCommandLine(arguments), environment));
}

}  // namespace korvel
