#pragma once

#include "data/days.h"
#include "pages/grid/grid_column.h"

#include <QVariant>

namespace korvel {

// The colours of one row of the case list (dbgOrgIpraDrawColumnCell): the colour of the
// row's mark (records/ipra_marks.h: overdue, ending soon, else the IPRA state) with its text
// colour; the grid's own highlight for the selected row. A row without a mark keeps the
// grid's normal colours.
// `distributed`: the row has a responsible organisation (a reviewer's list may hold IPRAs
// that have none yet).
RowColours CaseRowColours(const QVariant& state, const QVariant& endDateText, bool selected,
                          Day today, int period, bool distributed = true);

}  // namespace korvel
