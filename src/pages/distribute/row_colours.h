#pragma once

#include "data/days.h"
#include "pages/grid/grid_column.h"
#include "pages/ipra_row_marks.h"
#include "pages/state_colours.h"

#include <QColor>
#include <QVariant>
#include <optional>

namespace korvel {

// State colours of the IPRA lists (IPRA states 1 to 4) and the deadline
// highlight, shared with the execution page's list.
QColor ipraStateColour(int state);  // invalid for any other state
inline const QColor kDeadlineColour = DeadlineColour();
inline const QColor kOverdueColour = OverdueColour();
inline const QColor kUndistributedColour = MarkColour(IpraMark::Undistributed);

// The deadline mark of a list row (records/ipra_marks.h): the end is near, or has passed.
bool distrRowAlert(const QVariant& state, const QVariant& strEndDt, Day today, int period);

// How dbgDistrIpra draws a row: the colour of its mark (records/ipra_marks.h); the
// highlight when selected, unless the end is near or has passed, which shows over it.
RowColours distrRowColours(const QVariant& state, bool distributed, const QVariant& strEndDt,
                           bool selected, Day today, int period);

}  // namespace korvel
