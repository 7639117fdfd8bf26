#pragma once

#include <QAbstractTableModel>

namespace korvel {

class Query;

// A data source (ds…): the item model through which grids show a query's
// result. The model and the query share the current row: a grid that makes a
// row current moves the query, and moving the query moves the grid.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The raw column value (dates as QDate, NULL as an invalid QVariant).
    static constexpr int RawRole = Qt::UserRole + 1;

    DataSource(Query& query, QObject* parent = nullptr);

    Query& query() const { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    int currentRow() const;
    void setCurrentRow(int row);  // what a grid calls when the user picks a row

  signals:
    void currentRowChanged(int row);

  private:
    Query& query_;
    // What the views were last told; a suspended query changes underneath
    // without telling them (see Query::disableControls).
    int shownRows_ = 0;
    int shownColumns_ = 0;
};

}  // namespace korvel
