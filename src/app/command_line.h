#pragma once

#include <QStringList>

namespace korvel {

// "korvel import FOLDER" and "korvel harvest FOLDER": the page's commands without a window,
// for a scheduler. The same settings (file, environment, --settings/--dsn/--user) and the
// same runs as the page; log lines and the progress on standard output, the messages on
// standard error.
//
// Exit status: 0 when every file was stored (or its content had been before), 3 when the run
// went through but some files were refused (each logged: unreadable, past a limit, a value
// that does not convert, nothing to store), 1 when it ended early (a statement the database
// rejected, a lost connection, no connection, bad settings, a program version the database
// does not accept), 2 for a wrong command line, 4 when another import or harvest kept the
// database past --wait SECONDS (default 0).
bool isFileCommand(const QStringList& arguments);
int runFileCommand(const QStringList& arguments);

}  // namespace korvel
