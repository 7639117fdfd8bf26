#include "pages/orgipra/event_cell_delegate.h"

#include "pages/orgipra/event_grid_rows.h"
#include "pages/state_colours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace korvel {

namespace {

constexpr int kTextMargin = 3;

QRect textRect(const QRect& cell) {
    return cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

int textFlags(int column) {
    return int(EventCellAlignment(column)) | Qt::AlignTop | Qt::TextWordWrap;
}

QString cellText(const QModelIndex& index, int column) {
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

int WrappedTextHeight(const QFontMetrics& metrics, int columnWidth, int column,
                      const QString& text) {
    const QRect room = textRect(QRect(0, 0, columnWidth, 1 << 20));
    return metrics.boundingRect(room, textFlags(column), text).height();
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
    painter->drawText(textRect(option.rect), textFlags(index.column()), index.data().toString());
    painter->restore();
}

}  // namespace korvel
