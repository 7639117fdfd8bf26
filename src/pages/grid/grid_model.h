#pragma once

#include "pages/grid/grid_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <vector>

namespace korvel {

class DataSource;

// What a DbGrid shows of its data source: the designed columns in their
// order, titled as designed, each found by field name in the current result.
// Rows are the data source's rows; resets of the source pass straight on.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    GridModel(DataSource& source, QList<GridColumn> columns, QObject* parent = nullptr);

    DataSource& source() const { return source_; }
    const QList<GridColumn>& columns() const { return columns_; }
    const QString& field(int column) const { return columns_.at(column).field; }
    int columnOf(const QString& field) const;  // -1 when the grid has no such column
    // The result column behind a grid column; -1 when the result lacks it.
    int sourceColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    void mapColumns();

    DataSource& source_;
    QList<GridColumn> columns_;
    std::vector<int> sourceColumns_;
};

}  // namespace korvel
