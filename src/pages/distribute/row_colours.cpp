/*
 * Turns the raw state and end date of a list row into the colours it is drawn with. The values
 * pass through helpers that return an empty optional for anything null or unreadable, so a bad
 * value adds no colour instead of failing. distrRowColours() then applies state, selection and
 * deadline in that order, a later one replacing the earlier.
 */
#include "pages/distribute/row_colours.h"

#include "pages/state_colours.h"

#include "records/deadline_alert.h"

namespace korvel {

namespace {

// The text "3" gives 3, while "abc" gives none and not the 0 that toInt() returns for it.
std::optional<int> integerOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

}  // namespace

QColor ipraStateColour(int state) {
    return IpraStateColour(state).value_or(QColor());
}

std::optional<Day> endDayOf(const QVariant& strEndDt) {
    if (strEndDt.isNull() || !strEndDt.isValid())
        return std::nullopt;
    // A date not in the calendar, such as 31.02.2024, parses as invalid and counts as no end date.
    const QDate d = QDate::fromString(strEndDt.toString().trimmed(), u"dd.MM.yyyy"_qs);
    if (!d.isValid())
        return std::nullopt;
    return dayOfDate(d);
}

bool distrRowAlert(const QVariant& state, const QVariant& strEndDt, Day today, int period) {
    // An unreadable state is an empty optional, which never equals 2, so such a row can still
    // raise the alert.
    if (integerOf(state) == 2)
        return false;
    const std::optional<Day> end = endDayOf(strEndDt);
    return end && WithinAlertPeriod(*end, today, period);
}

RowColours distrRowColours(const QVariant& state, const QVariant& strEndDt, bool selected,
                           Day today, int period) {
    RowColours c;
    if (const std::optional<int> s = integerOf(state)) {
        c.background = ipraStateColour(*s);
        if (c.background.isValid())
            c.foreground = Qt::black;
    }
    if (selected)
        c = {};  // the grid's own highlight
    if (distrRowAlert(state, strEndDt, today, period))
        c = {kDeadlineColour, Qt::black};
    return c;
}

}  // namespace korvel
