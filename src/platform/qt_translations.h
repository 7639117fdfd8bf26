#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The folders searched for Qt's own translations, in order: the program's
// folder, its translations subfolder, then the one Qt was built with.
QStringList qtTranslationFolders();

// Installs Qt's Russian translation (standard buttons, file dialog,
// calendar, context menus) and makes Russian the default locale, whatever
// the system says: the program's texts are Russian, so Qt's must be too.
// Call right after the application object exists, before any widget.
// Returns the file loaded; empty (and a warning on standard error) when
// none was found, in which case Qt's texts stay English.
QString installQtTranslations();

}  // namespace korvel
