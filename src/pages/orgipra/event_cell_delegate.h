#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QFont;
class QPalette;

namespace korvel {

// Where a cell's text goes: names and executors to the left, result and date centred.
Qt::Alignment EventCellAlignment(int column);

// The brush of a cell that is not selected: the state colour of its row, but white (the
// window colour) for a row without id, that is the add row and empty rows.
QColor EventCellBrush(const QString& idText, const QString& stateText, const QPalette& palette);

// The height a cell's text takes wrapped into a column of the given width (3 pixels kept
// free on either side). Lines break between words; a word longer than the column (a long
// result in its narrow column) breaks inside, so no letter is cut off.
int WrappedTextHeight(const QFont& font, int columnWidth, int column, const QString& text);

// Draws the cells of an event grid (sgEvents1DrawCell): the brush by state, the selected
// cell in the highlight colour with white text, the text wrapped as WrappedTextHeight says.
class EventCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace korvel
