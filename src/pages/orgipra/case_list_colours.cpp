/*
 * Works out the colours of one case row by letting later tests override earlier ones: selection
 * ends the work at once, then the state sets a colour, then a near deadline may replace it.
 * Nothing is kept between calls, and the caller supplies both today and the period.
 */
#include "pages/orgipra/case_list_colours.h"

#include "pages/state_colours.h"
#include "records/deadline_alert.h"

#include <QDate>

namespace korvel {

RowColours CaseRowColours(const QVariant& state, const QVariant& endDateText, bool selected,
                          Day today, int period) {
    if (selected)
        return {};  // the highlight wins over everything
    RowColours out;
    // A NULL state is looked up as code 0, the same as a stored 0.
    const bool hasState = state.isValid() && !state.isNull();
    const int code = hasState ? state.toInt() : 0;
    if (const auto colour = IpraStateColour(code)) {
        out.background = *colour;
        out.foreground = Qt::black;
    }
    // A returned case (state 2) keeps its own colour: the organisation already has work.
    if (hasState && code == 2)
        return out;
    if (endDateText.isNull() || !endDateText.isValid())
        return out;
    const QDate end = QDate::fromString(endDateText.toString(), u"dd.MM.yyyy"_qs);
    if (!end.isValid())
        return out;
    // This comes after the state colour on purpose, since a deadline inside the period has to
    // overwrite it.
    if (WithinAlertPeriod(dayOfDate(end), today, period)) {
        out.background = DeadlineColour();
        out.foreground = Qt::black;
    }
    return out;
}

}  // namespace korvel
