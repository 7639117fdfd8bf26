#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korvel {

// The settings file read once: its path, whether it is there, its text and its values.
// A run reads its file into one of these at start and hands it to every part that takes a
// setting from it (connection, sign-in, read limits, timeouts, sender overrides), so that
// each setting is read, and a wrong one named, once.
class SettingsValues {
  public:
    SettingsValues() = default;  // no file
    // Reads the file at `path`; none there gives empty values. Throws SettingsError naming
    // the file when it is there but cannot be read.
    static SettingsValues Read(const QString& path);

    const QString& path() const { return path_; }
    bool exists() const { return exists_; }
    const QByteArray& text() const { return text_; }
    // The value of "section/key" as the INI format reads it; invalid when absent.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // The keys of one section, in the file's order of sorting.
    QStringList childKeys(const QString& section) const;

    // How many settings files this process has read: a run reads its own once.
    static int readsSoFar();

  private:
    QString path_;
    bool exists_ = false;
    QByteArray text_;
    QMap<QString, QVariant> values_;
};

}  // namespace korvel
