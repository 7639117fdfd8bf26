#include "pages/executors/executor_list.h"

#include "data/dm.h"
#include "data/errors.h"

namespace korvel {

namespace {

int columnOf(const Query& q, const QString& column) {
    const int c = q.columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("%1: нет столбца \"%2\"").arg(q.name(), column));
    return c;
}

}  // namespace

void LoadExecutorList() {
    Query& q = dm->adoqExecs;
    q.open();
    // Read by row number rather than by moving the current row, so that the
    // bound grid does not run through the whole list.
    const int scode = columnOf(q, u"scode"_qs);
    const int id = columnOf(q, u"id"_qs);
    QStringList names;
    QList<int> ids;
    names.reserve(q.recordCount());
    ids.reserve(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        names.append(Field(u"scode"_qs, q.valueAt(row, scode)).asString().trimmed());
        ids.append(Field(u"id"_qs, q.valueAt(row, id)).asInteger());
    }
    ExecutorNames = std::move(names);
    ExecutorIds = std::move(ids);
    q.close();
}

void ReleaseExecutorList() {
    ExecutorNames = QStringList();
    ExecutorIds = QList<int>();
}

}  // namespace korvel
