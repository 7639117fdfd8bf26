/*
 * Shows events as wrapped, read-only table rows and reports the cell a user picks. A fill replaces
 * all items, then either fits row heights at once or leaves that to the next show event. Return
 * hints live in the items as tooltips, so they have to be set again after each fill. Column
 * resizes lead back to row fitting, and filling_ separates widths set by the grid from the user's.
 * In the same way byUser_ separates the user's presses and keys from selections made by the
 * program.
 */
#include "pages/orgipra/event_grid.h"

#include "pages/orgipra/event_cell_delegate.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <array>

namespace korvel {

namespace {

QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

EventGrid::EventGrid(QWidget* parent) : QTableWidget(1, kEventGridColumns, parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(true);
    setItemDelegate(new EventCellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    // Without labels of its own the header would show column numbers, so it stays blank until
    // writeTitles.
    setHorizontalHeaderLabels(QStringList(kEventGridColumns, QString()));
    // A width of 0 stands for a column hidden below; it gets 64 instead, so no column is sized to
    // nothing here.
    const int widths[kEventGridColumns] = {0, kNameWidth, 250, 150, 130, 0};
    {
        const QScopedValueRollback guard(filling_, true);  // designed, not the user's
        for (int c = 0; c < kEventGridColumns; ++c)
            setColumnWidth(c, widths[c] > 0 ? widths[c] : 64);
    }
    setColumnHidden(kColId, true);
    setColumnHidden(kColState, true);
    // Connected only after the columns are sized and hidden: hiding a section also resizes it,
    // which would count as the user's doing. Once userSized_ is set nothing here clears it, and
    // the name column stops following the window.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!filling_)
            userSized_ = true;
        fitRows();
    });
    clearRows();
}

void EventGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    fillNameColumn();
}

// The base call settles the scroll bars first, since they change the viewport width the name
// column is measured against.
void EventGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    fillNameColumn();
}

void EventGrid::fillNameColumn() {
    if (userSized_ || filling_)
        return;
    int others = 0;
    for (int c = 0; c < kEventGridColumns; ++c)
        if (c != kColName && !isColumnHidden(c))
            others += columnWidth(c);
    // With the other columns at 250, 150 and 130, a viewport of 1000 gives the name 470. One of
    // 600 would leave 70, so the name keeps 200 and the grid scrolls sideways.
    const int width = qMax(kNameWidth, viewport()->width() - others);
    if (width == columnWidth(kColName))
        return;
    // The resize signals back into the constructor's handler, which still refits the rows but must
    // not take this width for the user's. The flag also stops a nested call from sizing the column
    // again.
    const QScopedValueRollback guard(filling_, true);
    setColumnWidth(kColName, width);
}

void EventGrid::writeTitles() {
    setHorizontalHeaderLabels({QString(), u"Мероприятие"_qs, u"Исполнитель"_qs, u"Результат"_qs,
                               u"Дата выполнения"_qs, QString()});
}

void EventGrid::clearRows() {
    // New rows take the default height, so emptying first resets every row.
    setRowCount(0);
    setRowCount(1);
    for (int c = 0; c < kEventGridColumns; ++c)
        setItem(0, c, readOnlyItem(QString()));
}

// Dropping to zero rows first brings back default heights, as fitRows can only raise them. An
// empty list leaves no row at all, unlike clearRows, which leaves a blank one.
void EventGrid::setRows(const QList<EventGridRow>& rows, Fit fit) {
    setUpdatesEnabled(false);
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < kEventGridColumns; ++c)
            setItem(r, c, readOnlyItem(rows[r][size_t(c)]));
    // Measuring wrapped text is most of a fill: a hidden grid may wait until it is shown.
    if (fit == Fit::Now || isVisible())
        fitRows();
    else
        unfitted_ = true;
    setUpdatesEnabled(true);
}

void EventGrid::showEvent(QShowEvent* event) {
    if (unfitted_)
        fitRows();
    QTableWidget::showEvent(event);
}

void EventGrid::markReturns(const QHash<int, QString>& hints) {
    if (hints.isEmpty())
        return;
    for (int r = 0; r < rowCount(); ++r) {
        // The id is read back from the hidden column's text; blank rows have none and are passed
        // over.
        const QString id = cellText(r, kColId);
        if (id.isEmpty())
            continue;
        const auto hint = hints.constFind(id.toInt());
        if (hint == hints.cend())
            continue;
        for (int c = 0; c < kEventGridColumns; ++c)
            if (QTableWidgetItem* it = item(r, c))
                it->setToolTip(*hint);
    }
}

QString EventGrid::returnHint(int row) const {
    const QTableWidgetItem* it = item(row, kColName);
    return it ? it->toolTip() : QString();
}

// A missing item or a row out of range reads as empty text, so rowAt then returns six empty
// strings.
QString EventGrid::cellText(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

EventGridRow EventGrid::rowAt(int row) const {
    EventGridRow out;
    for (int c = 0; c < kEventGridColumns; ++c)
        out[size_t(c)] = cellText(row, c);
    return out;
}

void EventGrid::fitRows() {
    unfitted_ = false;
    // Executors, results and dates repeat down a column: each text is laid out once.
    std::array<QHash<QString, int>, kEventGridColumns> heights;
    for (int r = 0; r < rowCount(); ++r) {
        int needed = 0;
        for (int c = 0; c < kEventGridColumns; ++c) {
            if (isColumnHidden(c))
                continue;
            const QString text = cellText(r, c);
            if (text.isEmpty())
                continue;
            auto known = heights[size_t(c)].constFind(text);
            if (known == heights[size_t(c)].cend())
                known = heights[size_t(c)].insert(
                    text, WrappedTextHeight(font(), columnWidth(c), c, text));
            needed = qMax(needed, *known);
        }
        // A row at 18 whose cells need 18 and 36 grows to 36, and stays there if a wider column
        // later needs only 18.
        if (needed > rowHeight(r))
            setRowHeight(r, needed);
    }
}

void EventGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRows();
}

void EventGrid::mousePressEvent(QMouseEvent* event) {
    // Cleared before the base call, which may set it through currentChanged; a key press may also
    // have left it set.
    pressSelected_ = false;
    const QScopedValueRollback user(byUser_, true);
    QTableWidget::mousePressEvent(event);
}

void EventGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    // A click on the cell that already was current selects it again.
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on another cell has already emitted from currentChanged, so the release stays quiet.
    // A press on the current cell changes nothing there, and the signal comes from here, giving
    // one signal either way.
    if (event->button() == Qt::LeftButton && at.isValid() && !pressSelected_ &&
        at == currentIndex())
        emit cellSelected(at.row(), at.column());
    pressSelected_ = false;
}

void EventGrid::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback user(byUser_, true);
    QTableWidget::keyPressEvent(event);
}

void EventGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (byUser_ && current.isValid()) {
        pressSelected_ = true;
        emit cellSelected(current.row(), current.column());
    }
}

}  // namespace korvel
