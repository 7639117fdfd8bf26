#pragma once

#include <QString>

namespace korvel {

// The outcome of moving a file into a folder.
struct FileMoved {
    bool moved = false;
    QString path;   // where it went (the same name, or the first free one beside it)
    QString error;  // why not, when it did not
};

// Moves the file `path` into `folder` without ever replacing a file there: when its name is
// taken, the file gets the first free name of "name-2.ext", "name-3.ext", …. A link is
// moved as the link itself, never the file it points at; a folder is not moved. Across file
// systems a regular file is copied (the copy made anew, then the original removed); a link
// is then left where it is.
FileMoved MoveFileInto(const QString& path, const QString& folder);

}  // namespace korvel
