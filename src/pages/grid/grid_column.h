#pragma once

#include <QColor>
#include <QString>
#include <Qt>

namespace korvel {

// One column of a data grid, as the form designs it: the result column it
// shows, its title (the field name when empty), its width in pixels (0 for
// the grid's default) and whether it is present but hidden. Written either
// way: {u"id"_qs, u"№"_qs, 60} or {.field = u"udt"_qs, .hidden = true}
// (every member has its default, so leaving some out is no warning).
struct GridColumn {
    QString field{};
    QString title{};
    int width = 0;
    bool hidden = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A column centred as the "№" columns of the forms are.
inline GridColumn centred(GridColumn c) {
    c.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    return c;
}

// A column that is present (its field can be read) but not shown.
inline GridColumn hiddenColumn(QString field) {
    return {.field = std::move(field), .hidden = true};
}

// The colours a page gives one row; an invalid colour keeps the grid's own.
// A valid background on the selected row replaces the highlight.
struct RowColours {
    QColor background;
    QColor foreground;
};

}  // namespace korvel
