/*
 * Fills a memo with the display text of one field of the query's current row. Binding, a model
 * reset and a move of the current row all end in refresh, which reads the value afresh.
 */
#include "pages/grid/db_memo.h"

#include "data/data_source.h"
#include "data/field.h"
#include "data/query.h"

namespace korvel {

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
}

void DbMemo::setDataSource(DataSource& source, const QString& field, bool trimmed) {
    // Drops the old source's signals, so that binding again, even to the same source, does not
    // leave doubled refreshes.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = &source;
    field_ = field;
    trimmed_ = trimmed;
    connect(&source, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(&source, &DataSource::currentRowChanged, this, [this] { refresh(); });
    refresh();
}

void DbMemo::refresh() {
    QString text;
    if (source_) {
        const Query& q = source_->query();
        text = displayTextOf(q.valueAt(q.currentRow(), q.columnIndex(field_)));
    }
    setPlainText(trimmed_ ? text.trimmed() : text);
}

}  // namespace korvel
