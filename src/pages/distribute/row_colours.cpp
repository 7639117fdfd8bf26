/*
 * Reduces an IPRA row to one mark and derives from it the deadline alert and the row's colours.
 */
#include "pages/distribute/row_colours.h"

namespace korvel {

QColor ipraStateColour(int state) {
    // An unknown state becomes an invalid QColor, so the caller tests isValid() instead of
    // unwrapping an optional.
    return IpraStateColour(state).value_or(QColor());
}

bool distrRowAlert(const QVariant& state, const QVariant& strEndDt, Day today, int period) {
    return IsDeadlineMark(ListRowMark(state, true, strEndDt, today, period));
}

RowColours distrRowColours(const QVariant& state, bool distributed, const QVariant& strEndDt,
                           bool selected, Day today, int period) {
    const std::optional<IpraMark> mark = ListRowMark(state, distributed, strEndDt, today, period);
    if (selected && !IsDeadlineMark(mark))
        return {};  // the grid's own highlight
    return MarkRowColours(mark);
}

}  // namespace korvel
