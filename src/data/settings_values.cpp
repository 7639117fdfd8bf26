/*
 * Reads a settings file into memory once and answers lookups from that copy. Read fills the text
 * and the values together, and the lookups never go back to the disk, so later edits to the file
 * are not seen.
 */
#include "data/settings_values.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <atomic>

namespace korvel {

namespace {

std::atomic<int> reads{0};

SettingsError unreadable(const QString& path) {
    return SettingsError(u"Файл настроек не читается: %1"_qs.arg(path));
}

}  // namespace

SettingsValues SettingsValues::Read(const QString& path) {
    SettingsValues out;
    out.path_ = path;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return out;
    // Counted before opening, so a failed read counts while an absent file does not.
    ++reads;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(path);
    out.text_ = file.readAll();
    out.exists_ = true;
    // The INI rules are QSettings' own: it reads a private copy of the text just read, so
    // that the file itself is opened this once.
    QTemporaryFile copy;
    // QSettings opens the copy by name, so the bytes must have left the buffer first.
    if (!copy.open() || copy.write(out.text_) != out.text_.size() || !copy.flush())
        throw unreadable(path);
    // Closing keeps the file on disk; it goes when copy is destroyed.
    copy.close();
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw unreadable(path);
    for (const QString& key : ini.allKeys())
        out.values_.insert(key, ini.value(key));
    return out;
}

QVariant SettingsValues::value(const QString& key, const QVariant& fallback) const {
    return values_.value(key, fallback);
}

QStringList SettingsValues::childKeys(const QString& section) const {
    QStringList keys;
    const QString prefix = section + u'/';
    // For "connection", the key "connection/read_dsn" gives "read_dsn", while "connection/a/b" is
    // skipped as deeper.
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(u'/'))
            keys.append(it.key().mid(prefix.size()));
    return keys;
}

int SettingsValues::readsSoFar() {
    return reads.load();
}

}  // namespace korvel
