#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace korvel {

// Keys of the settings file with their new values; a null QVariant removes the key.
using SettingsChanges = QList<QPair<QString, QVariant>>;

// Writes the changes into the settings file at path, keeping every other key and section.
// The file is replaced whole, readable and writable by its owner only (it may hold a
// password); its folder is made when missing, open to its owner only. A failure throws
// SettingsError naming the file and leaves the old file as it was.
void saveSettings(const QString& path, const SettingsChanges& changes);

}  // namespace korvel
