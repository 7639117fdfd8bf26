#pragma once

#include <QStringList>

namespace korvel {

// "korvel report summary|overdue|sheet|results --from DATE --to DATE [--by issued|ending]
// [--org ID] [--group N] [--ipra NUMBER] --format xlsx|csv|pdf --out FILE": a report made
// without a window, for a scheduler. Connection settings and sign-in as the other commands;
// the signed-in level decides what may be reported, as on the page.
//
// Exit status: 0 when the file is written, 1 when the report failed (no connection, no
// sign-in, nothing found, the file not writable), 2 for a wrong command line.
bool isReportCommand(const QStringList& arguments);
int runReportCommand(int& argc, char** argv);

}  // namespace korvel
