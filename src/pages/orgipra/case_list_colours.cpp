#include "pages/orgipra/case_list_colours.h"

#include "pages/ipra_row_marks.h"

namespace korvel {

RowColours CaseRowColours(const QVariant& state, const QVariant& endDateText, bool selected,
                          Day today, int period) {
    if (selected)
        return {};  // the highlight wins over everything
    // The organisation's own cases: each has its responsible organisation.
    return MarkRowColours(ListRowMark(state, true, endDateText, today, period));
}

}  // namespace korvel
