#pragma once

#include "pages/grid/grid_column.h"

#include <QByteArray>
#include <QList>
#include <QTableView>
#include <functional>
#include <memory>

class QMenu;

namespace korvel {

class DataSource;
class GridModel;
class Query;

// The data grid of every page (dbg…): a read-only table over a data source,
// one whole row selected, the designed columns in their order. The grid and
// the query share the current row: picking a row (mouse, arrow keys, wheel)
// moves the query, and moving the query selects and scrolls to the row.
// Every row has the same height and nothing is measured per row, so lists of
// tens of thousands of rows scroll as fast as short ones. Each user's column
// widths, order and hidden columns are kept (under the grid's object name);
// a right-click on the header shows or hides columns.
class DbGrid : public QTableView {
    Q_OBJECT
  public:
    // Colours of one row, asked for every cell the grid paints.
    using RowColourFn = std::function<RowColours(int row, bool selected)>;

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(DataSource& source, QList<GridColumn> columns);
    DataSource* dataSource() const;
    Query* query() const;

    const QList<GridColumn>& gridColumns() const;
    QString fieldOf(int column) const;         // empty outside the columns
    int columnOf(const QString& field) const;  // -1 when no column shows it
    // The raw value of a row's field (NULL as an invalid QVariant), for
    // colour callbacks that look at rows other than the current one.
    QVariant rawValue(int row, const QString& field) const;

    void setRowColours(RowColourFn colours);
    const RowColourFn& rowColours() const { return rowColours_; }
    // A mark of one cell of its own (the row keeps its colours in the other cells): a valid
    // colour is that cell's background, over the row's colour and the highlight.
    using CellColourFn = std::function<QColor(int row, const QString& field)>;
    void setCellColours(CellColourFn colours);
    const CellColourFn& cellColours() const { return cellColours_; }
    // Several rows may be selected at once (Ctrl, Shift, Ctrl+A); the current row stays one.
    void allowManyRows();
    // The selected rows in order; the current row when nothing else is.
    QList<int> selectedRows() const;

    // Whether the last mouse click landed on another row than the current one
    // (currentRowMoved has then already announced it).
    bool lastClickMovedRow() const { return clickMovedRow_; }
    // The designed arrangement of the columns again, forgetting the user's.
    void resetColumns();
    // The header's menu: each column that may be shown or hidden, by title.
    QMenu* columnMenu();
    // What the grid says in its middle while it has no row, so that an empty list reads
    // as empty rather than as not loaded; nothing when empty.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }

  signals:
    // A mouse click on a cell; the query's current row is already that row.
    void cellClick(int row, const QString& field);
    void dblClick(int row, const QString& field);
    // A click on a column title; the current row does not change.
    void titleClick(const QString& field);
    // The user moved the current row, by whatever means (mouse, keys, wheel);
    // not sent when the page moves the query itself.
    void currentRowMoved(int row);

  protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Home and End go to the first and last row: a whole row is always the choice.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The view's room changed (its size, a scroll bar): the filling column follows.
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void followQuery(int row);
    void userPicked(const QModelIndex& current);
    void applyColumnLayout();
    void applyDesignedColumns();
    void keepColumns();
    // The designed filling column widened to the room the others leave.
    void fillRoom();
    QString stateKey() const;
    void fitRowHeight();

    // The model lives beside the view rather than as its child, so that a
    // new data source replaces it outright.
    std::unique_ptr<GridModel> ownedModel_;
    GridModel* model_ = nullptr;
    RowColourFn rowColours_;
    CellColourFn cellColours_;
    QByteArray columnState_;  // the header as the user left it; empty: as designed
    bool applying_ = false;
    bool filling_ = false;
    QList<int> designedWidths_;  // by column, as applyDesignedColumns set them
    bool following_ = false;
    bool clickMovedRow_ = false;
    int rowBeforePress_ = -1;
    int lastColumn_ = -1;
    QString emptyText_;
};

}  // namespace korvel
