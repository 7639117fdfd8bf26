/*
 * Keeps a statement's result in rows_ and walks it with one current row. open() reads everything
 * here or leaves it to openStream(), after which moves that need unread rows call fetchAll()
 * first. Callers count rows as seen: with a filter on, visible_ maps a seen row to its stored row,
 * and sourceRow() does the step. Changes are announced through notifyResult() and notifyCurrent(),
 * which hold the signals back while controls are disabled.
 */
#include "data/query.h"

#include "data/bulk_fetch.h"
#include "data/connection.h"
#include "data/errors.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace korvel {

namespace {

// Compares a result value with a filter literal: numerically when both read
// as numbers, else as text. NULL never matches.
int compareValues(const QVariant& a, const QVariant& literal, bool* comparable) {
    *comparable = !(a.isNull() || !a.isValid());
    // The 0 returned for NULL looks like equality, so callers must test comparable as well.
    if (!*comparable)
        return 0;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = literal.toDouble(&okB);
    // "10" against "9" is greater as a number; against "9a" both are compared as text, and "10"
    // comes first.
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a.toString(), literal.toString());
}

}  // namespace

Query::Query(Connection& connection, QString name, QString sql)
    : Statement(connection, std::move(name), std::move(sql)) {}

Query::~Query() {
    // The readers' threads end before the query they post to (the connection may be gone).
    if (read_)
        read_->cancel();
    // Destroying a reader joins its thread, so no notify can run on a half-destroyed query.
    // Flagging the read first keeps that wait to the statement under way.
    reader_.reset();
    retired_.clear();
}

void Query::readColumns(const QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    setColumns(names, bitColumns(rec));
}

void Query::setColumns(const QStringList& names, const QList<bool>& isBit) {
    columns_ = names;
    columnIndex_.clear();
    // psqlODBC reports booleans as SQL_BIT, which QODBC hands over as numbers.
    isBit_ = isBit;
    // Names are stored in lower case, so lookups ignore case. With columns id, name, ID the key
    // "id" keeps 0, because value() finds the earlier entry.
    for (int i = 0; i < names.size(); ++i)
        // The first of two equally named columns (a join's two ids) wins.
        columnIndex_.insert(names[i].toLower(), columnIndex_.value(names[i].toLower(), i));
    rows_.reset(int(names.size()));
}

void Query::readRows(QSqlQuery& q) {
    appendResult(q, rows_, isBit_);
    q.finish();
}

void Query::open() {
    if (open_)
        return;
    // Inside a transaction a list must see what the transaction wrote: read it whole there.
    if (firstRows_ > 0 && !(filtered_ && filter_) && !connection().inTransaction()) {
        openStream();
        return;
    }
    QSqlQuery& q = execute();
    rows_.clear();
    readColumns(q);
    readRows(q);
    // Set before applyFilter(), which does nothing on a closed query.
    open_ = true;
    current_ = 0;
    applyFilter();
    notifyResult();
}

void Query::close() {
    // Comes first so that the reader stops and a late notification finds no stream to take rows
    // from.
    endStream();
    if (!open_)
        return;
    open_ = false;
    rows_.clear();
    visible_.reset();
    current_ = 0;
    notifyResult();
}

int Query::recordCount() const {
    if (!open_)
        return 0;
    return visible_ ? int(visible_->size()) : int(rows_.rowCount());
}

void Query::first() {
    moveTo(0);
}

void Query::next() {
    // On the last row read so far the end is not yet known: with 500 rows in and current_ 499, the
    // rest is fetched first, or eof() would be true too early.
    if (fetching() && current_ + 1 >= recordCount())
        fetchAll();
    if (current_ < recordCount())
        moveTo(current_ + 1);
}

void Query::moveTo(int row) {
    // The upper bound is one past the last row, the position where eof() holds; an empty result
    // allows only 0.
    row = qBound(0, row, recordCount());
    if (row == current_)
        return;
    current_ = row;
    notifyCurrent();
}

int Query::columnIndex(const QString& name) const {
    return columnIndex_.value(name.toLower(), -1);
}

Field Query::field(const QString& column) const {
    const int c = columnIndex(column);
    // An unknown column is an error only while open; on a closed query it gives a NULL field.
    if (open_ && c < 0)
        throw DbError(QStringLiteral("%1: нет столбца \"%2\"").arg(name(), column));
    if (eof() || c < 0)
        return Field(column, QVariant());
    return Field(column, valueAt(current_, c));
}

QVariant Query::valueAt(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 || column >= columnCount())
        return {};
    return rows_.value(size_t(sourceRow(row)), column);
}

bool Query::locate(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    // Each pass searches only rows not yet seen: if the first 500 have no match, the rest is
    // fetched and the search goes on from row 500. fetchAll() ends the stream, so there are at
    // most two passes. Without a match the current row stays.
    for (int from = 0;;) {
        for (int r = from; r < recordCount(); ++r) {
            bool comparable = false;
            if (compareValues(valueAt(r, c), value, &comparable) == 0 && comparable) {
                moveTo(r);
                return true;
            }
        }
        if (!fetching())
            return false;
        from = recordCount();
        fetchAll();
    }
}

void Query::gotoBookmark(Bookmark b) {
    if (fetching() && b >= recordCount())
        fetchAll();
    // A bookmark is a bare position, so after a reopen it may name another row; one past the end
    // is ignored.
    if (b >= 0 && b < recordCount())
        moveTo(b);
}

void Query::setFilter(const QString& expression) {
    fetchAll();  // a filter sees every row
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\w+)\s*(<>|<=|>=|=|<|>)\s*(?:'([^']*)'|(-?\d+(?:\.\d+)?))\s*$)"));
    filterText_ = expression;
    if (expression.trimmed().isEmpty()) {
        filter_ = nullptr;
    } else {
        const auto m = re.match(expression);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("%1: фильтр не распознан: %2").arg(name(), expression));
        const QString column = m.captured(1);
        const QString op = m.captured(2);
        // An empty quoted literal leaves both groups empty and must count as text, not as the
        // number 0. "tid>0" gives column tid, operator > and 0.0.
        const QVariant literal = m.capturedLength(3) || m.captured(4).isEmpty()
                                     ? QVariant(m.captured(3))
                                     : QVariant(m.captured(4).toDouble());
        // The column is looked up by name for each row, so the filter still fits after a reopen
        // with the columns in another order. The row is a stored one, since visible_ is being
        // rebuilt from the answers.
        filter_ = [this, column, op, literal](size_t row) {
            const int c = columnIndex(column);
            if (c < 0)
                return false;
            bool comparable = false;
            const int r = compareValues(rows_.value(row, c), literal, &comparable);
            // As in SQL, NULL fails every operator, <> included.
            if (!comparable)
                return false;
            if (op == u"=")
                return r == 0;
            if (op == u"<>")
                return r != 0;
            if (op == u"<")
                return r < 0;
            if (op == u">")
                return r > 0;
            if (op == u"<=")
                return r <= 0;
            return r >= 0;
        };
    }
    // With filtering off the expression is only kept; setFiltered(true) applies it.
    if (filtered_) {
        applyFilter();
        current_ = 0;
        notifyResult();
    }
}

void Query::setFiltered(bool on) {
    if (on == filtered_)
        return;
    // Before filtered_ changes, so that a failed read leaves the filter state as it was.
    fetchAll();
    filtered_ = on;
    applyFilter();
    current_ = 0;
    notifyResult();
}

void Query::applyFilter() {
    // No value means all rows are seen, while an empty vector means none passed. If stored rows 1
    // and 4 pass, the vector is {1, 4} and seen row 1 is stored row 4.
    visible_.reset();
    if (!filtered_ || !filter_ || !open_)
        return;
    std::vector<int> v;
    for (size_t i = 0; i < rows_.rowCount(); ++i)
        if (filter_(i))
            v.push_back(int(i));
    visible_ = std::move(v);
}

void Query::disableControls() {
    ++suspended_;
}

void Query::enableControls() {
    if (suspended_ == 0)
        return;
    // Calls nest, and only the outermost one signals. It does so even if nothing changed, which
    // also makes up for row moves dropped by notifyCurrent().
    if (--suspended_ == 0) {
        pendingResult_ = false;
        emit resultChanged();
        emit currentRowChanged(current_);
    }
}

void Query::notifyResult() {
    if (suspended_) {
        pendingResult_ = true;
        return;
    }
    emit resultChanged();
    emit currentRowChanged(current_);
}

void Query::notifyCurrent() {
    if (!suspended_)
        emit currentRowChanged(current_);
}

}  // namespace korvel
