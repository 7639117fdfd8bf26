#pragma once

#include <QString>

namespace korvel {

// Whether users other than the file's owner may read it (its group or everyone). Always
// false where the system keeps no such bits (Windows: its access lists are left alone) and
// for a file that does not exist.
bool readableByOthers(const QString& path);

}  // namespace korvel
