/*
 * Keeps a table view's current row and its DataSource's current row in step, in both directions. A
 * move in the source comes in through followQuery, a move by mouse or keyboard goes out through
 * userPicked, and the shared following_ flag stops one from answering the other. A private
 * delegate paints the cells, asking the page's colour callbacks at paint time. setDataSource has
 * to run first: until then there is no model, and the accessors return null, empty or -1.
 */
#include "pages/grid/db_grid.h"

#include "data/data_source.h"
#include "data/query.h"
#include "pages/grid/grid_export.h"
#include "pages/grid/grid_model.h"
#include "pages/ui_state.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>

namespace korvel {

namespace {

// Paints each cell in the colours the page gives its row. Asked per painted
// cell only, so the cost follows the visible rows, not the list.
class RowColourDelegate : public QStyledItemDelegate {
  public:
    explicit RowColourDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const DbGrid::RowColourFn& colours = grid_->rowColours();
        const DbGrid::CellColourFn& cells = grid_->cellColours();
        if (!colours && !cells) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        // Fills opt from the model, so it has to come before the changes to font, brush and
        // palette below, which it could otherwise overwrite.
        initStyleOption(&opt, index);
        // Remembered here because State_Selected may be cleared below, while the bold text and the
        // frame still depend on it.
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        RowColours c = colours ? colours(index.row(), selected) : RowColours{};
        if (cells) {
            const QColor mark = cells(index.row(), grid_->fieldOf(index.column()));
            // A cell's own mark replaces both row colours, with black text whatever the row's
            // foreground was.
            if (mark.isValid())
                c = {mark, QColor(Qt::black)};
        }
        if (selected)
            opt.font.setBold(true);
        if (c.background.isValid()) {
            // The page's colour wins over the highlight.
            opt.state &= ~QStyle::State_Selected;
            opt.backgroundBrush = c.background;
        }
        if (c.foreground.isValid()) {
            // Both roles are set because a selected row without a background colour keeps
            // State_Selected, and its text is then drawn with HighlightedText.
            opt.palette.setColor(QPalette::Text, c.foreground);
            opt.palette.setColor(QPalette::HighlightedText, c.foreground);
        }
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        if (selected)
            frameSelectedCell(painter, opt.rect, index);
    }

  private:
    // The selected row keeps the page's colour (state, deadline) and is told
    // apart by a dark frame around the whole row and bold text.
    void frameSelectedCell(QPainter* painter, const QRect& r, const QModelIndex& index) const {
        const QHeaderView* h = grid_->horizontalHeader();
        // Walks the columns in visual order, since the user can drag them, and keeps logical
        // indexes to compare with index.column(). With the visual order 2, 0, 1 and column 1
        // hidden, first is 2 and last is 0.
        int first = -1, last = -1;
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (h->isSectionHidden(logical))
                continue;
            if (first < 0)
                first = logical;
            last = logical;
        }
        // Two-pixel strips along the row's edges, inside the cell.
        const QColor frame(0, 0, 0);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), frame);
        // QRect::bottom() is top + height - 1: for a cell at 0 of height 20 it is 19, so the strip
        // covers pixels 18 and 19. The right edge below works the same way.
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), frame);
        if (index.column() == first)
            painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), frame);
        if (index.column() == last)
            painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), frame);
    }

    DbGrid* grid_;
};

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    AddExportMenu(*this);
    setCornerButtonEnabled(false);
    setItemDelegate(new RowColourDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    fitRowHeight();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClick(fieldOf(section)); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { keepColumns(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { keepColumns(); });
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QMenu* menu = columnMenu();
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(horizontalHeader()->mapToGlobal(at));
            });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !model_)
            return;
        // The current index has already moved by the time clicked arrives on release, so the
        // comparison uses the row noted in mousePressEvent.
        clickMovedRow_ = rowBeforePress_ != index.row();
        model_->source().setCurrentRow(index.row());
        emit cellClick(index.row(), fieldOf(index.column()));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !model_)
            return;
        model_->source().setCurrentRow(index.row());
        emit dblClick(index.row(), fieldOf(index.column()));
    });
}

DbGrid::~DbGrid() {
    // Detach before the model goes, so the view never sees a dead model.
    setModel(nullptr);
    ownedModel_.reset();
}

void DbGrid::setDataSource(DataSource& source, QList<GridColumn> columns) {
    auto model = std::make_unique<GridModel>(source, std::move(columns));
    model_ = model.get();
    // The view takes the new model before ownedModel_ lets go of the old one, so it never points
    // at a destroyed model. setModel also creates a new selection model, which is why the
    // currentChanged connection is made afterwards.
    setModel(model_);
    ownedModel_ = std::move(model);
    lastColumn_ = -1;
    columnState_ = UiState::value(stateKey()).toByteArray();
    // Connected after the view's own, so these run once the view has reset.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumnLayout(); });
    // With model_ as the context object the connection ends when that model is destroyed, so a
    // source replaced later no longer drives the grid.
    connect(&source, &DataSource::currentRowChanged, model_, [this](int row) { followQuery(row); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { userPicked(current); });
    applyColumnLayout();
    // The signal reports only later moves, so the row the source already stands on is applied once
    // by hand.
    followQuery(source.currentRow());
}

DataSource* DbGrid::dataSource() const {
    return model_ ? &model_->source() : nullptr;
}

Query* DbGrid::query() const {
    return model_ ? &model_->source().query() : nullptr;
}

// The static empty list gives the returned reference something to refer to while there is no
// model.
const QList<GridColumn>& DbGrid::gridColumns() const {
    static const QList<GridColumn> none;
    return model_ ? model_->columns() : none;
}

QString DbGrid::fieldOf(int column) const {
    if (!model_ || column < 0 || column >= model_->columnCount())
        return {};
    return model_->field(column);
}

int DbGrid::columnOf(const QString& field) const {
    return model_ ? model_->columnOf(field) : -1;
}

QVariant DbGrid::rawValue(int row, const QString& field) const {
    const Query* q = query();
    if (!q)
        return {};
    return q->valueAt(row, q->columnIndex(field));
}

void DbGrid::setRowColours(RowColourFn colours) {
    rowColours_ = std::move(colours);
    viewport()->update();
}

void DbGrid::setCellColours(CellColourFn colours) {
    cellColours_ = std::move(colours);
    viewport()->update();
}

void DbGrid::allowManyRows() {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Ctrl-clicks on rows 7, 2 and 5 give 2, 5, 7, because the selection model promises no list order.
// With nothing selected the current row stands in; with no current row either, the result is
// empty.
QList<int> DbGrid::selectedRows() const {
    QList<int> rows;
    if (!model_)
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    return rows;
}

void DbGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
}

// Row heights are Fixed and do not follow the font by themselves, so this runs at construction and
// on each font change. A font 16 pixels high gives rows of 22.
void DbGrid::fitRowHeight() {
    const int h = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(h);
    verticalHeader()->setDefaultSectionSize(h);
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
    // Must be read before the base handler, which moves the current index to the pressed cell.
    rowBeforePress_ = currentIndex().isValid() ? currentIndex().row() : -1;
    QTableView::mousePressEvent(event);
}

// QTableView's plain Home and End stay within the row; adding Ctrl takes them to the first and
// last row of the list.
QModelIndex DbGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

void DbGrid::followQuery(int row) {
    if (!model_ || following_)
        return;
    const QScopedValueRollback guard(following_, true);
    QItemSelectionModel* sel = selectionModel();
    if (row < 0 || row >= model_->rowCount()) {
        // Past the last row (or no rows): nothing is current, so that any
        // click picks a row again.
        sel->clear();
        return;
    }
    // Returning here also preserves a selection of several rows, which ClearAndSelect below would
    // reduce to one.
    if (currentIndex().row() == row && sel->isRowSelected(row, {}))
        return;
    int column = lastColumn_;
    // Stays in the column the user last used, so the view does not jump sideways. Otherwise takes
    // the first visible one: with 0 and 1 hidden the loop stops at 2, and with all hidden at the
    // last column.
    if (column < 0 || column >= model_->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column + 1 < model_->columnCount() && isColumnHidden(column))
            ++column;
    }
    const QModelIndex index = model_->index(row, column);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DbGrid::userPicked(const QModelIndex& current) {
    if (following_ || !current.isValid() || !model_)
        return;
    // Stored before the row check, so that a sideways move within the same row is remembered too.
    lastColumn_ = current.column();
    const QScopedValueRollback guard(following_, true);
    // currentRowMoved is emitted only for a move made in the view to another row; moves that come
    // from the source are stopped by following_ above.
    if (model_->source().currentRow() != current.row()) {
        model_->source().setCurrentRow(current.row());
        emit currentRowMoved(current.row());
    }
}

void DbGrid::setEmptyText(const QString& text) {
    if (emptyText_ == text)
        return;
    emptyText_ = text;
    viewport()->update();
}

void DbGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (emptyText_.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    // Opened on the viewport, where the cells are drawn, and only after the base class has
    // finished its own painting.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect room = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

}  // namespace korvel
