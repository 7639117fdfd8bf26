#pragma once

#include "records/ipra_states.h"

#include <QColor>
#include <QStringView>
#include <optional>

namespace korvel {

// The colours of records/ipra_states.h as the pages draw them.
inline QColor colourOf(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// A mark's brush and text.
inline QColor MarkColour(IpraMark mark) {
    return colourOf(ipraMarkInfo(mark).colour);
}
inline QColor MarkTextColour(IpraMark) {
    return QColor(Qt::black);
}

// The state colours of the event grids (event states 0 to 3, by the text of a grid's state
// column) and of the case lists (IPRA states 1 to 4).
inline std::optional<QColor> EventStateColour(QStringView state) {
    bool ok = false;
    const int code = state.toInt(&ok);
    if (!ok || state.size() != 1)
        return std::nullopt;
    if (const std::optional<Rgb> c = EventStateRgb(code))
        return colourOf(*c);
    return std::nullopt;
}

inline std::optional<QColor> IpraStateColour(int state) {
    if (const std::optional<Rgb> c = IpraStateRgb(state))
        return colourOf(*c);
    return std::nullopt;
}

// An end date within the alert period.
inline QColor DeadlineColour() {
    return MarkColour(IpraMark::EndingSoon);
}

// A real end date that has passed.
inline QColor OverdueColour() {
    return MarkColour(IpraMark::Overdue);
}

// The report to the bureau is late: a colour of its own, drawn in the list's «Бюро» cell
// only, so that the row keeps the colour of its state or deadline.
inline QColor ReportLateColour() {
    return QColor(190, 160, 240);
}

}  // namespace korvel
