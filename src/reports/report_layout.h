#pragma once

#include "reports/report.h"

#include <QStringList>

namespace korvel {

// The lines that head a report in every format: title, organisation, period, the day it was
// made, then the preamble. Empty parts are left out.
QStringList HeadingLines(const Report& report);

// "Сформирован 21.12.2026".
QString MadeLine(const Report& report);

}  // namespace korvel
