#pragma once

#include <QStringList>

namespace korvel {

// "korvel import FOLDER" and "korvel harvest FOLDER": the page's commands without a window,
// for a scheduler. The same settings (file, environment, --settings/--dsn/--user) and the
// same runs as the page; log lines and the progress on standard output, the messages on
// standard error.
//
// Exit status: 0 when the run went through (files that could not be read or stored are
// logged and do not count), 1 when it ended early (a conversion error, a statement the
// database rejected, no connection, bad settings), 2 for a wrong command line.
bool isFileCommand(const QStringList& arguments);
int runFileCommand(const QStringList& arguments);

}  // namespace korvel
