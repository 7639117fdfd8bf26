#pragma once

#include "records/prg.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korvel {

class SettingsValues;

// The sender-name override table from the settings file: section [sender_overrides], one
// line per document identifier (a 36-character lower-case GUID), the name in double
// quotes so that leading blanks, commas and semicolons stay part of it; a quote inside is
// written \":
//
//   [sender_overrides]
//   3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25="  ОБУЗ \"Городская больница № 3\""
//
// No file, or no such section, gives no rows. Throws SettingsError naming the line when an
// identifier is malformed or a name is not quoted.
SenderNameOverrides LoadSenderNameOverrides(const QString& settingsFile);
// The same from the settings file as read once (data/settings_values.h).
SenderNameOverrides LoadSenderNameOverrides(const SettingsValues& settings);

// The table of the settings file the program's arguments and environment point at (the
// same file the connection settings come from).
SenderNameOverrides ConfiguredSenderNameOverrides(const QStringList& arguments,
                                                  const QProcessEnvironment& environment);

}  // namespace korvel
