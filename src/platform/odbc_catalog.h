#pragma once

#include <QStringList>

namespace korvel {

// What the ODBC driver manager knows on this workstation: the names of the data sources
// (user and system ones, as odbc.ini / the ODBC administrator list them) and of the
// installed drivers. Empty when the driver manager cannot be asked.
QStringList odbcDataSources();
QStringList odbcDrivers();

}  // namespace korvel
