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
    // The widest value the column must show whole (a date, an IPRA number, a СНИЛС): the
    // column is at least that wide in the grid's font.
    QString sample{};
    // Offered in the header's menu even while designed hidden (the raw udt).
    bool optional = false;
    // Takes the room the other columns leave, never narrower than designed, until the user
    // sets the widths himself (a long name shown whole where the grid has room).
    bool fills = false;
};

// Samples of the key data, as wide as such a value gets.
inline const QString kDateSample = QStringLiteral("00.00.0000");
inline const QString kIpraNumberSample = QStringLiteral("00000.00.00/0000");
inline const QString kSnilsSample = QStringLiteral("000-000-000 00");
inline const QString kInnSample = QStringLiteral("000000000000");      // 12 digits at most
inline const QString kOgrnSample = QStringLiteral("000000000000000");  // ОГРНИП: 15

inline GridColumn wholeText(GridColumn c, const QString& sample) {
    c.sample = sample;
    return c;
}

// A column centred as the "№" columns of the forms are.
inline GridColumn centred(GridColumn c) {
    c.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    return c;
}

inline GridColumn filling(GridColumn c) {
    c.fills = true;
    return c;
}

// A column that is present (its field can be read) but not shown.
inline GridColumn hiddenColumn(QString field) {
    return {.field = std::move(field), .hidden = true};
}

// Hidden at first, but the user may show it from the header's menu.
inline GridColumn optionalColumn(QString field) {
    return {.field = std::move(field), .hidden = true, .optional = true};
}

// The colours a page gives one row; an invalid colour keeps the grid's own.
// A valid background on the selected row replaces the highlight.
struct RowColours {
    QColor background;
    QColor foreground;
};

}  // namespace korvel
