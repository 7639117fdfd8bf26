/*
 * Turns a case's state, end date and distribution into a mark and the mark into colours, while a
 * selected row gets an empty result.
 */
#include "pages/orgipra/case_list_colours.h"

#include "pages/ipra_row_marks.h"

namespace korvel {

RowColours CaseRowColours(const QVariant& state, const QVariant& endDateText, bool selected,
                          Day today, int period, bool distributed) {
    if (selected)
        return {};  // the highlight wins over everything
    return MarkRowColours(ListRowMark(state, distributed, endDateText, today, period));
}

}  // namespace korvel
