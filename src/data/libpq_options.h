#pragma once

#include <QString>

namespace korvel {

// The libpq options (psqlODBC's pqopt) that a data source's own definition holds (odbc.ini,
// the ODBC administrator), braces aside; empty when it holds none. A pqopt in a connection
// string replaces the data source's, so whoever adds options for a data source must start
// from these (a host list with target_session_attrs for a failover, sslmode).
QString DataSourcePqopt(const QString& dataSourceName);

}  // namespace korvel
