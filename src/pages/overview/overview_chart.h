#pragma once

#include "lists/overview_counts.h"

#include <vector>

class QChart;

namespace korvel {

// The overview as bars: for each organisation that holds the most IPRAs (at most `most`
// of them, the undistributed among them), a bar per number that needs attention.
QChart* OverviewChart(const std::vector<OverviewRow>& rows, int most = 12);

}  // namespace korvel
