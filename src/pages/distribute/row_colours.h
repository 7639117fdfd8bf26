#pragma once

#include "data/days.h"
#include "pages/grid/grid_column.h"
#include "pages/state_colours.h"

#include <QColor>
#include <QVariant>
#include <optional>

namespace korvel {

// State colours of the IPRA lists (IPRA states 1 to 4) and the deadline
// highlight, shared with the execution page's list.
QColor ipraStateColour(int state);  // invalid for any other state
inline const QColor kDeadlineColour = DeadlineColour();

// strenddt (DD.MM.YYYY) as a day; none when it is NULL or no such date.
std::optional<Day> endDayOf(const QVariant& strEndDt);

// The deadline alert of a list row: its end date lies at most `period`
// whole months from today, either way, and its state is not 2 ("returned").
// A row without an end date raises none.
bool distrRowAlert(const QVariant& state, const QVariant& strEndDt, Day today, int period);

// How dbgDistrIpra draws a row: the state colour with black text, the
// highlight when selected, and the deadline colour over both.
RowColours distrRowColours(const QVariant& state, const QVariant& strEndDt, bool selected,
                           Day today, int period);

}  // namespace korvel
