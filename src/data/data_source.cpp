/*
 * Presents a Query's rows to Qt views as a flat table and passes the query's changes on to them.
 * Values are read from the query on demand; the model keeps only the row and column counts last
 * announced, which change between the begin and end calls that views rely on. The query is held by
 * reference and must outlive the model.
 */
#include "data/data_source.h"

#include "data/field.h"
#include "data/query.h"

namespace korvel {

DataSource::DataSource(Query& query, QObject* parent)
    : QAbstractTableModel(parent),
      query_(query),
      shownRows_(query.recordCount()),
      shownColumns_(query.columnCount()) {
    connect(&query_, &Query::resultChanged, this, [this] {
        beginResetModel();
        shownRows_ = query_.recordCount();
        shownColumns_ = query_.columnCount();
        endResetModel();
    });
    connect(&query_, &Query::rowsAppended, this, [this](int first, int last) {
        // Rows read behind the first screen join the end; views told another count start over.
        if (first != shownRows_ || query_.columnCount() != shownColumns_ || query_.filtered()) {
            beginResetModel();
            shownRows_ = query_.recordCount();
            shownColumns_ = query_.columnCount();
            endResetModel();
            return;
        }
        // With 50 rows shown, an append of 50 to 149 announces 100 new rows and leaves shownRows_
        // at 150.
        beginInsertRows(QModelIndex(), first, last);
        shownRows_ = last + 1;
        endInsertRows();
    });
    connect(&query_, &Query::currentRowChanged, this, &DataSource::currentRowChanged);
}

int DataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int DataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownColumns_;
}

QVariant DataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QVariant& v = query_.valueAt(index.row(), index.column());
    switch (role) {
        case Qt::DisplayRole:
            return displayTextOf(v);
        case RawRole:
            return v;
        default:
            return {};
    }
}

// The section is checked against the query's present columns, not the announced count, because the
// name is read from the query's current list.
QVariant DataSource::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 ||
        section >= query_.columnCount())
        return QAbstractTableModel::headerData(section, o, role);
    return query_.columnNames().at(section);
}

int DataSource::currentRow() const {
    return query_.currentRow();
}

// Emits nothing itself: views hear of the move through the query's currentRowChanged, the same way
// as for moves made elsewhere.
void DataSource::setCurrentRow(int row) {
    query_.moveTo(row);
}

}  // namespace korvel
