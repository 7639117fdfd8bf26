#pragma once

#include <QString>

namespace korvel {

// The version text of the program file at path: on Windows its version
// resource's FileVersion (first translation); elsewhere the text set at
// build time. Empty when there is none.
QString ReadFileVersion(const QString& path);

// The first 7 characters of the running program's version text: what the
// login compares with k_vars 'AppVer'.
QString programVersion();

}  // namespace korvel
