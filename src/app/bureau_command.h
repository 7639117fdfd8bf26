#pragma once

#include "data/connection_settings.h"

namespace korvel {

// "korvel report bureau --from DATE --to DATE [--org ID] --format xml --out DIR": one
// document for the bureau per IPRA issued in the period that is ready («К отправке в бюро»),
// each in a file of its own in DIR. Sign-in, levels and exit statuses as the other reports:
// 0 the files are written, 1 nothing ready or a failure, 2 a wrong command line.
int runBureauReport(int& argc, char** argv, const CommandLineSettings& cli);

}  // namespace korvel
