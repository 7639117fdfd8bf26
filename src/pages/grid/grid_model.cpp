/*
 * Presents the rows of a data source under the columns a grid was designed with. Row numbers are
 * the same on both sides; column numbers go through a map built from field names, which is redone
 * at each reset of the source because the new result may order its columns differently. Cells are
 * read from the query on demand, so no values are stored here.
 */
#include "pages/grid/grid_model.h"

#include "data/data_source.h"
#include "data/field.h"
#include "data/query.h"

namespace korvel {

namespace {

// Fixed-width character columns arrive padded; the padding would only push
// the visible text into an ellipsis.
QString withoutTrailingBlanks(QString text) {
    // Counts back from the end: "ab  " goes from 4 to 2, and a text of nothing but blanks becomes
    // empty. Leading blanks stay.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
    return text;
}

}  // namespace

GridModel::GridModel(DataSource& source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    mapColumns();
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { beginResetModel(); });
    // The map is rebuilt before endResetModel, as views read the model again on that signal and
    // would otherwise look up old column numbers.
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        mapColumns();
        endResetModel();
    });
    // The source's announcement is passed on before its rows go in and closed after, as Qt
    // requires the begin and end calls to surround the change. The table is flat, so the parent is
    // the empty index.
    connect(&source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&source_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

void GridModel::mapColumns() {
    const Query& q = source_.query();
    // For the designed fields id and udt over a result of udt, name, id the map becomes 2, 0; a
    // field the result lacks gets -1 and its cells stay blank.
    sourceColumns_.assign(size_t(columns_.size()), -1);
    for (qsizetype i = 0; i < columns_.size(); ++i)
        sourceColumns_[size_t(i)] = q.columnIndex(columns_[i].field);
}

int GridModel::columnOf(const QString& field) const {
    // Case does not matter, and the first match wins when a field is shown twice.
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int GridModel::sourceColumn(int column) const {
    if (column < 0 || size_t(column) >= sourceColumns_.size())
        return -1;
    return sourceColumns_[size_t(column)];
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:  // a cut value is read whole in the hint
        case DataSource::RawRole: {
            const int c = sourceColumn(index.column());
            if (c < 0)
                return {};
            const QVariant& v = source_.query().valueAt(index.row(), c);
            // Raw values leave before the conversion to text, so a caller asking for RawRole still
            // sees NULLs, numbers and dates as the query gives them.
            if (role == DataSource::RawRole)
                return v;
            return withoutTrailingBlanks(displayTextOf(v));
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columns_[index.column()].alignment);
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, o, role);
    const GridColumn& c = columns_[section];
    switch (role) {
        case Qt::DisplayRole:
            return c.title.isEmpty() ? c.field : c.title;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.alignment);
        default:
            return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable the views open no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace korvel
