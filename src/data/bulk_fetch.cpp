#include "data/bulk_fetch.h"

#include "data/errors.h"
#include "data/row_store.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace korvel {

namespace {

bool enabled = true;

// Buffer budget of one block; a row of the widest lists takes about 17 KB.
constexpr size_t kBlockBytes = 2 * 1024 * 1024;
constexpr SQLULEN kMaxBlockRows = 512;
// Longer texts are read one by one after the block (SQLSetPos + SQLGetData).
constexpr SQLULEN kTextChars = 1024;

// The kinds read here, each as the ordinary fetch of QODBC reads it.
enum class Kind { Int, UInt, LongLong, Date, DateTime, Text };

struct Column {
    Kind kind;
    SQLSMALLINT cType = 0;
    SQLLEN width = 0;              // bytes per row in the buffer
    std::unique_ptr<char[]> data;  // left unfilled: the driver writes what is read
    std::vector<SQLLEN> length;
    bool asBoolean = false;
};

// QODBC hands its handles over as void* (SQLHANDLE).
SQLHANDLE handleOf(const QVariant& v) {
    if (!v.isValid() || v.metaType() != QMetaType::fromType<void*>())
        return nullptr;
    return *static_cast<void* const*>(v.constData());
}

// QODBC decides what it reads by the field's type. Texts are read here only
// where QODBC reads them as UTF-16 from a Unicode driver (the W types), whose
// UTF-8 bytes from the server decode to the same text.
std::optional<Kind> kindOf(const QSqlField& field, SQLSMALLINT sqlType) {
    switch (field.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
            return Kind::Int;
        case QMetaType::UInt:
            return Kind::UInt;
        case QMetaType::LongLong:
            return Kind::LongLong;
        case QMetaType::QDate:
            return Kind::Date;
        case QMetaType::QDateTime:
            return Kind::DateTime;
        case QMetaType::QString:
            if (sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR)
                return Kind::Text;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

QString diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    QString text;
    SQLWCHAR state[6];
    SQLWCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1;
         SQL_SUCCEEDED(SQLGetDiagRecW(type, h, i, state, &native, message, 1024, &len)); ++i) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                                   std::min<qsizetype>(len, 1023));
    }
    return text.isEmpty() ? QStringLiteral("Ошибка чтения результата запроса") : text;
}

[[noreturn]] void fail(SQLHSTMT h) {
    throw DbError(diagnostics(SQL_HANDLE_STMT, h));
}

// Leaves the statement as the ordinary fetch expects it, however reading ends.
class Unbind {
  public:
    explicit Unbind(SQLHSTMT h) : h_(h) {}
    ~Unbind() {
        SQLFreeStmt(h_, SQL_UNBIND);
        SQLSetStmtAttr(h_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(h_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(h_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
    Unbind(const Unbind&) = delete;
    Unbind& operator=(const Unbind&) = delete;

  private:
    SQLHSTMT h_;
};

// A text longer than its buffer, read whole from the positioned row.
QVariant wholeText(SQLHSTMT h, SQLUSMALLINT column, SQLULEN rowInBlock) {
    if (!SQL_SUCCEEDED(
            SQLSetPos(h, SQLSETPOSIROW(rowInBlock + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        fail(h);
    std::u16string units;
    std::vector<SQLWCHAR> chunk(8192);
    const SQLLEN chunkBytes = SQLLEN(chunk.size() * sizeof(SQLWCHAR));
    for (;;) {
        SQLLEN len = 0;
        const SQLRETURN r = SQLGetData(h, column, SQL_C_WCHAR, chunk.data(), chunkBytes, &len);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(h);
        if (len == SQL_NULL_DATA)
            return {};
        const bool more = r == SQL_SUCCESS_WITH_INFO &&
                          (len == SQL_NO_TOTAL || len > chunkBytes - SQLLEN(sizeof(SQLWCHAR)));
        const size_t n = more ? chunk.size() - 1 : size_t(len / 2);
        units.append(reinterpret_cast<const char16_t*>(chunk.data()), n);
        if (!more)
            break;
    }
    // Made as QODBC makes it, which takes a leading U+FEFF or U+FFFE for a
    // byte order mark.
    QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    if (text.isNull())
        text = QString(u""_qs);
    return text;
}

QVariant valueOf(Column& c, SQLULEN row) {
    const SQLLEN len = c.length[row];
    const char* p = c.data.get() + row * size_t(c.width);
    switch (c.kind) {
        case Kind::Int: {
            if (len == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<int>());
            SQLINTEGER v;
            std::memcpy(&v, p, sizeof v);
            return c.asBoolean ? QVariant(v != 0) : QVariant(int(v));
        }
        case Kind::UInt: {
            if (len == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<int>());
            SQLUINTEGER v;
            std::memcpy(&v, p, sizeof v);
            return c.asBoolean ? QVariant(v != 0) : QVariant(uint(v));
        }
        case Kind::LongLong: {
            if (len == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<qlonglong>());
            SQLBIGINT v;
            std::memcpy(&v, p, sizeof v);
            return QVariant(qlonglong(v));
        }
        case Kind::Date: {
            if (len == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<QDate>());
            SQL_DATE_STRUCT d;
            std::memcpy(&d, p, sizeof d);
            return QVariant(QDate(d.year, d.month, d.day));
        }
        case Kind::DateTime:
            break;  // appended by appendDateTime
        case Kind::Text:
            break;  // read by textOf
    }
    return {};
}

// A text comes as the server's UTF-8 bytes, kept as they are; one that does not
// fit its buffer, holds a line break (which the driver may be set to turn
// into CR LF), starts with a byte order mark or is no valid UTF-8 is read
// again as the driver converts it.
void appendText(SQLHSTMT h, Column& c, SQLUSMALLINT column, SQLULEN row, RowStore& rows) {
    const int at = int(column) - 1;
    const SQLLEN len = c.length[row];
    if (len == SQL_NULL_DATA) {
        rows.append(at, QVariant());
        return;
    }
    if (len != SQL_NO_TOTAL && len <= c.width) {
        const char* p = c.data.get() + row * size_t(c.width);
        const auto* u = reinterpret_cast<const uchar*>(p);
        const bool mark = len >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
        const bool swappedMark = len >= 3 && u[0] == 0xEF && u[1] == 0xBF && u[2] == 0xBE;
        if (!mark && !swappedMark && !std::memchr(p, '\n', size_t(len)) &&
            rows.appendUtf8(at, p, size_t(len)))
            return;
    }
    rows.append(at, wholeText(h, column, row));
}

// A date time as QODBC makes it, QDateTime(date, time) in local time, the
// nanoseconds cut to milliseconds.
void appendDateTime(const Column& c, int column, SQLULEN row, RowStore& rows) {
    if (c.length[row] == SQL_NULL_DATA) {
        rows.append(column, QVariant(QMetaType::fromType<QDateTime>()));
        return;
    }
    SQL_TIMESTAMP_STRUCT t;
    std::memcpy(&t, c.data.get() + row * size_t(c.width), sizeof t);
    rows.appendLocalDateTime(column, QDate(t.year, t.month, t.day),
                             QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
}

// Long values of a block can be read from a positioned row only when the
// driver says so for bound columns of a block.
bool driverReadsInsideBlocks(const QSqlQuery& q) {
    const SQLHDBC dbc = q.driver() ? handleOf(q.driver()->handle()) : nullptr;
    if (!dbc)
        return false;
    SQLUINTEGER extensions = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
        return false;
    return (extensions & SQL_GD_BLOCK) && (extensions & SQL_GD_BOUND);
}

}  // namespace

void setBlockFetchEnabled(bool on) {
    enabled = on;
}

bool blockFetchEnabled() {
    return enabled;
}

bool fetchInBlocks(QSqlQuery& q, RowStore& rows, const QList<bool>& asBoolean) {
    if (!enabled || !q.driver() || !q.driver()->inherits("QODBCDriver") || !q.isActive() ||
        !q.isSelect() || !q.isForwardOnly() || q.at() != QSql::BeforeFirstRow)
        return false;
    const SQLHSTMT h = handleOf(q.result()->handle());
    if (!h)
        return false;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<Column> columns;
    columns.reserve(size_t(n));
    size_t rowBytes = 0;
    for (int i = 0; i < n; ++i) {
        SQLSMALLINT sqlType = 0, digits = 0, nullable = 0, nameLength = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(h, SQLUSMALLINT(i + 1), nullptr, 0, &nameLength,
                                           &sqlType, &size, &digits, &nullable)))
            return false;
        const std::optional<Kind> kind = kindOf(rec.field(i), sqlType);
        if (!kind)
            return false;
        Column c;
        c.kind = *kind;
        c.asBoolean = i < asBoolean.size() && asBoolean[i];
        switch (*kind) {
            case Kind::Int:
                c.cType = SQL_C_SLONG;
                c.width = sizeof(SQLINTEGER);
                break;
            case Kind::UInt:
                c.cType = SQL_C_ULONG;
                c.width = sizeof(SQLUINTEGER);
                break;
            case Kind::LongLong:
                c.cType = SQL_C_SBIGINT;
                c.width = sizeof(SQLBIGINT);
                break;
            case Kind::Date:
                c.cType = SQL_C_TYPE_DATE;
                c.width = sizeof(SQL_DATE_STRUCT);
                break;
            case Kind::DateTime:
                c.cType = SQL_C_TYPE_TIMESTAMP;
                c.width = sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case Kind::Text: {
                const SQLULEN chars = size == 0 ? kTextChars : std::min(size, kTextChars);
                c.cType = SQL_C_BINARY;
                c.width = SQLLEN(4 * chars);  // UTF-8 takes up to four bytes a character
                break;
            }
        }
        rowBytes += size_t(c.width) + sizeof(SQLLEN);
        columns.push_back(std::move(c));
    }
    if (n == 0 || n != rows.columnCount() || !driverReadsInsideBlocks(q))
        return false;

    // The driver has the whole result already and knows its size: a block
    // no larger than the result keeps one-row finds as cheap as they were.
    SQLLEN expected = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(h, &expected)))
        expected = -1;
    SQLULEN blockRows =
        std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<size_t>(rowBytes, 1)), 1, kMaxBlockRows);
    if (expected >= 0)
        blockRows = std::min(blockRows, SQLULEN(std::max<SQLLEN>(expected, 1)));
    Unbind unbind(h);
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(blockRows);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE,
                                      reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)),
                                      0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(blockRows), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)))
        fail(h);
    for (int i = 0; i < n; ++i) {
        Column& c = columns[size_t(i)];
        c.data.reset(new char[blockRows * size_t(c.width)]);
        c.length.resize(blockRows);
        if (!SQL_SUCCEEDED(SQLBindCol(h, SQLUSMALLINT(i + 1), c.cType, c.data.get(), c.width,
                                      c.length.data())))
            fail(h);
    }
    if (expected > 0)
        rows.reserve(size_t(expected));
    for (;;) {
        const SQLRETURN r = SQLFetch(h);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(h);
        for (SQLULEN k = 0; k < fetched; ++k) {
            if (status[k] == SQL_ROW_ERROR)
                fail(h);
            for (int i = 0; i < n; ++i) {
                Column& c = columns[size_t(i)];
                if (c.kind == Kind::Text)
                    appendText(h, c, SQLUSMALLINT(i + 1), k, rows);
                else if (c.kind == Kind::DateTime)
                    appendDateTime(c, i, k, rows);
                else
                    rows.append(i, valueOf(c, k));
            }
            rows.endRow();
        }
    }
    return true;
}

QList<bool> bitColumns(const QSqlRecord& record) {
    constexpr int kSqlBit = -7;
    QList<bool> bits(record.count(), false);
    for (int i = 0; i < record.count(); ++i)
        bits[i] = record.field(i).typeID() == kSqlBit;
    return bits;
}

void appendResult(QSqlQuery& q, RowStore& rows, const QList<bool>& asBoolean) {
    if (fetchInBlocks(q, rows, asBoolean))
        return;
    const int n = rows.columnCount();
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (i < asBoolean.size() && asBoolean[i] && !v.isNull())
                v = QVariant(v.toBool());
            rows.append(i, v);
        }
        rows.endRow();
    }
}

}  // namespace korvel
