#pragma once

#include <QString>

namespace korvel {

// The text Qt's ODBC driver is given for a data source setting, with the keepalive options
// of libpq (`keepaliveSeconds` > 0; see Connection).
//
// The setting is a data source name ("korvel") or any ODBC connection string
// ("DSN=korvel;DATABASE=x", "DRIVER={PostgreSQL Unicode};SERVER=…"). Qt's driver puts
// "DSN=" before whatever holds neither "DRIVER=" nor "SERVER=", which would spoil
// "DSN=korvel;…": such a string goes with the name of its DSN first and without its key,
// and a string naming no data source at all goes to ODBC's default one, as ODBC itself
// would take it. libpq's own options travel in psqlODBC's pqopt={…}: those of the setting
// (sslrootcert=…, for one) are kept, and the keepalive options join them unless the
// setting gives its own.
QString OdbcConnectionText(const QString& dataSource, int keepaliveSeconds);

}  // namespace korvel
