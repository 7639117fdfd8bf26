#pragma once

#include <QString>

class QTextStream;
class QWidget;

namespace korvel {

// The warning for a settings file that holds a password while its group or everyone may
// read it: names the file and how to close it. Empty when there is nothing to warn about.
QString exposedSettingsWarning(const QString& settingsPath);

// The same said where each kind of start shows it: in a message box (the window's start)
// or on a stream (the command line's standard error). Nothing when there is no warning.
void warnAboutExposedSettings(QWidget* parent, const QString& settingsPath);
void warnAboutExposedSettings(QTextStream& err, const QString& settingsPath);
// The same for a file already read, whose holding a password the caller has seen.
QString exposedSettingsWarning(const QString& settingsPath, bool holdsPassword);
void warnAboutExposedSettings(QTextStream& err, const QString& settingsPath, bool holdsPassword);
void warnAboutExposedSettings(QWidget* parent, const QString& settingsPath, bool holdsPassword);

}  // namespace korvel
