/*
 * Turns raw list values, which may be NULL or unreadable, into optional typed ones, and marks into
 * colours. ListRowMark passes the state and the end day to IpraRowMark, and its result suits
 * MarkRowColours. No state is kept between calls.
 */
#include "pages/ipra_row_marks.h"

#include "lists/bureau_marks.h"
#include "pages/state_colours.h"

#include <QDate>

namespace korvel {

std::optional<Day> endDayOf(const QVariant& strEndDt) {
    if (strEndDt.isNull() || !strEndDt.isValid())
        return std::nullopt;
    const QDate d = QDate::fromString(strEndDt.toString().trimmed(), u"dd.MM.yyyy"_qs);
    // A day such as 31 February fails here and counts as no end day.
    if (!d.isValid())
        return std::nullopt;
    return dayOfDate(d);
}

std::optional<IpraMark> ListRowMark(const QVariant& state, bool distributed,
                                    const QVariant& strEndDt, Day today, int period) {
    std::optional<int> code;
    if (state.isValid() && !state.isNull()) {
        // toInt gives 0 on failure, so without ok unreadable text would pass as state 0.
        bool ok = false;
        const int i = state.toInt(&ok);
        if (ok)
            code = i;
    }
    return IpraRowMark(code, distributed, endDayOf(strEndDt), today, period);
}

QColor BureauCellColour(const QVariant& bureauText) {
    if (bureauText.isValid() && bureauText.toString() == BureauMarkName(BureauMark::Late))
        return ReportLateColour();
    return {};
}

GridColumn BureauColumn() {
    // 150 is only the least width: the grid widens the column when the sample in bold needs more.
    return wholeText({u"bureau_text"_qs, u"Бюро"_qs, 150},
                     BureauMarkName(BureauMark::ChangedAfterSending));
}

RowColours MarkRowColours(std::optional<IpraMark> mark) {
    if (!mark)
        return {};
    return {MarkColour(*mark), MarkTextColour(*mark)};
}

}  // namespace korvel
