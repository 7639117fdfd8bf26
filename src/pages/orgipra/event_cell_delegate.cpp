/*
 * Paints one cell of an event grid and measures the height its wrapped text needs. Both jobs run
 * the same line layout over the same narrowed width, so a measured height fits the painted lines
 * as long as font, width, column and text agree. Nothing is kept between calls: painting reads the
 * row's id, state and hint from the model each time.
 */
#include "pages/orgipra/event_cell_delegate.h"

#include "pages/orgipra/event_grid_rows.h"
#include "pages/state_colours.h"

#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <cmath>

namespace korvel {

namespace {

constexpr int kTextMargin = 3;

// Takes the margin off both sides: a cell 100 wide at x 10 gives text from x 13, 94 wide.
QRect textRect(const QRect& cell) {
    return cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

// Lays `text` out in lines of `width`; returns the height of the lines.
qreal layOut(QTextLayout& layout, int column, qreal width) {
    QTextOption option(EventCellAlignment(column));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: it decides how much text the line takes, and the height is known
        // only after that.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QString cellText(const QModelIndex& index, int column) {
    // Reads from the same row whatever column is being painted, so the whole row gets one brush.
    return index.sibling(index.row(), column).data().toString();
}

}  // namespace

Qt::Alignment EventCellAlignment(int column) {
    return column == kColResult || column == kColDate ? Qt::AlignHCenter : Qt::AlignLeft;
}

QColor EventCellBrush(const QString& idText, const QString& stateText, const QPalette& palette) {
    if (idText.isEmpty())
        return palette.color(QPalette::Base);
    return EventStateColour(stateText).value_or(palette.color(QPalette::Base));
}

int WrappedTextHeight(const QFont& font, int columnWidth, int column, const QString& text) {
    QTextLayout layout(text, font);
    // Rounded up, since 30.2 cut down to 30 would lose the bottom of the last line.
    return int(std::ceil(layOut(layout, column, textRect(QRect(0, 0, columnWidth, 1)).width())));
}

void EventCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor brush = selected ? option.palette.color(QPalette::Highlight)
                                  : EventCellBrush(cellText(index, kColId),
                                                   cellText(index, kColState), option.palette);
    painter->save();
    painter->fillRect(option.rect, brush);
    painter->setFont(option.font);
    painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Text));
    const QRect room = textRect(option.rect);
    QTextLayout layout(index.data().toString(), option.font);
    layOut(layout, index.column(), room.width());
    // A row lower than its text cuts the text off here instead of letting it run into the row
    // below.
    painter->setClipRect(option.rect);
    layout.draw(painter, room.topLeft());
    // A returned event: a red corner on its name, the reason in the hint.
    if (index.column() == kColName && !index.data(Qt::ToolTipRole).toString().isEmpty()) {
        const QRect r = option.rect;
        // The corner shrinks with a low row: at height 5 its sides are 5, not 8.
        const int side = qMin(8, r.height());
        const QPoint corner[3] = {r.topLeft(), r.topLeft() + QPoint(side, 0),
                                  r.topLeft() + QPoint(0, side)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(200, 0, 0));
        painter->drawPolygon(corner, 3);
    }
    painter->restore();
}

}  // namespace korvel
