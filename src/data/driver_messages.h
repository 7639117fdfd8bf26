#pragma once

#include <QString>

class QMessageLogContext;

namespace korvel {

// Qt's SQL driver reports every failure it meets as a warning of its own
// ("QODBCResult::exec: Unable to execute statement: …") besides handing it
// to the program, which says it in its own message. Those lines reach only
// standard error, in English, before the program's message: this keeps them
// off. KORVEL_SQL_WARNINGS=1 in the environment lets them through, for
// diagnosis. Installed once, first thing in the program.
void keepDriverWarningsOffStandardError();

// Whether a message is the SQL driver's own: one of Qt's "qt.sql" logging
// categories, or a warning of the ODBC driver plugin, which names its class.
bool isSqlDriverMessage(const char* category, const QString& text);

}  // namespace korvel
