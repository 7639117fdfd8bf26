#pragma once

#include "data/days.h"
#include "pages/grid/grid_column.h"

#include <QVariant>

namespace korvel {

// The colours of one row of the case list (dbgOrgIpraDrawColumnCell): the IPRA state's
// colour with black text; the deadline colour instead when the state is not 2 and the end
// date (strenddt, DD.MM.YYYY) lies within `period` whole months of today, ahead or behind;
// the grid's own highlight for the selected row. A row without a state colour, and an end
// date that is NULL or no date at all, keep the grid's normal colours.
RowColours CaseRowColours(const QVariant& state, const QVariant& endDateText, bool selected,
                          Day today, int period);

}  // namespace korvel
