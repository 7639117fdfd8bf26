#pragma once

#include <QColor>
#include <QStringView>
#include <optional>

namespace korvel {

// The state colours of the event grids (event states 0 to 3, by the text of a grid's state
// column) and of the case lists (IPRA states 1 to 4 take the colour of event state n - 1).
inline std::optional<QColor> EventStateColour(QStringView state) {
    if (state == u"0")
        return QColor(250, 234, 180);
    if (state == u"1")
        return QColor(255, 128, 64);
    if (state == u"2")
        return QColor(133, 205, 129);
    if (state == u"3")
        return QColor(184, 238, 245);
    return std::nullopt;
}

inline std::optional<QColor> IpraStateColour(int state) {
    if (state < 1 || state > 4)
        return std::nullopt;
    return EventStateColour(QString::number(state - 1));
}

// An end date within the alert period.
inline QColor DeadlineColour() {
    return QColor(255, 174, 201);
}

}  // namespace korvel
