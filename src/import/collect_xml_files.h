#pragma once

#include "import/file_list.h"
#include "import/run_report.h"

#include <QString>
#include <QStringList>

namespace korvel {

// Appends the XML files of `folder` to `files` and, one line each, to the log. An entry
// counts when its name ends in ".xml" in any letter case (".XML", ".Xml"); a name that is
// not valid UTF-8 counts too, held by its bytes (see platform/file_names.h); entries come in the
// order the file system lists them, hidden and system ones included. A counting folder is searched
// first and then joins the list itself (reading it fails like any unreadable file); other
// folders are not searched. Paths are folder + the platform's separator + name. The
// report breathes after every entry; a stop request ends the search.
void CollectXmlFiles(const QString& folder, FileList& files, RunReport& report);

// The file list of a chosen folder: CollectXmlFiles into an empty list, and the message
// "Не найдены файлы *.xml! …" when it stays empty.
FileList XmlFileList(const QString& folder, RunReport& report);

}  // namespace korvel
