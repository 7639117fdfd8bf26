/*
 * Keeps a query result column by column, each column in an array that suits its kind of value. A
 * column starts Unset, and its first value that is not NULL picks the kind through start. Later
 * values of that kind go to the same array, while a value of another kind, or a NULL of another
 * type, sends the column through becomeAny into QVariants, where it stays until reset. Columns
 * grow independently, one cell per append, so a row is complete only when each column has its cell
 * and endRow has counted it. Reading goes through cell, which rebuilds the QVariant.
 */
#include "data/row_store.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <limits>

namespace korvel {

namespace {

// A DateTime cell is one number: the Julian day times this, plus the milliseconds since midnight.
// Day 2460000 at 00:00:01 is kept as 212544000001000.
constexpr std::int64_t kMsPerDay = 86400000;

// Negative day numbers are refused too: the division and remainder in cell round towards zero and
// would split a negative sum into the wrong day and a negative time.
bool fitsInt32(qint64 v) {
    return v >= 0 && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Clearing destroys the old columns with their arrays, so the new ones start Unset, with no NULL
// form remembered and a fresh trial of text pooling. The count must not be negative.
void RowStore::reset(int columns) {
    columns_.clear();
    columns_.shrink_to_fit();
    columns_.resize(size_t(columns));
    rows_ = 0;
}

namespace {

// Room for n, growing by half at least, so that a result read in steps still grows
// its arrays geometrically.
template <typename V>
void makeRoom(V& v, size_t n) {
    // With a capacity of 1000, a request for 1100 reserves 1500 and a request for 4000 reserves
    // 4000. Reserving just n would copy the whole array again at every step.
    if (n > v.capacity())
        v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
}

}  // namespace

void RowStore::reserve(size_t rows) {
    for (Column& c : columns_) {
        // Counted from the column's own cells, so the room is right even in the middle of a row.
        const size_t n = cells(c) + rows;
        switch (c.kind) {
            // Only the places are reserved; the length of the texts to come is unknown, so bytes
            // grows as they arrive.
            case Kind::Text:
                makeRoom(c.at, n);
                break;
            case Kind::Any:
                makeRoom(c.any, n);
                break;
            // The value array is not chosen yet, so only the NULL flags can be given room.
            case Kind::Unset:
                makeRoom(c.nulls, n);
                break;
            case Kind::LongLong:
            case Kind::Double:
            case Kind::DateTime:
                makeRoom(c.nulls, n);
                makeRoom(c.i64, n);
                break;
            default:
                makeRoom(c.nulls, n);
                makeRoom(c.i32, n);
        }
    }
}

RowStore::Kind RowStore::kindOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return Kind::Bool;
        case QMetaType::Int:
            return Kind::Int;
        case QMetaType::UInt:
            return Kind::UInt;
        case QMetaType::LongLong:
            return Kind::LongLong;
        case QMetaType::Double:
            return Kind::Double;
        case QMetaType::QDate: {
            // An invalid date has no day number to store, so it stays a QVariant.
            const QDate d = v.toDate();
            return d.isValid() && fitsInt32(d.toJulianDay()) ? Kind::Date : Kind::Any;
        }
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            // The time spec is not stored and cell rebuilds the value as local time, so a UTC or
            // fixed-offset time would come back as a different moment.
            return t.isValid() && t.timeSpec() == Qt::LocalTime && fitsInt32(t.date().toJulianDay())
                       ? Kind::DateTime
                       : Kind::Any;
        }
        case QMetaType::QString: {
            const QString s = v.toString();
            // A null QString would read back as an empty one, and a lone surrogate does not
            // survive the trip through UTF-8.
            return !s.isNull() && s.isValidUtf16() ? Kind::Text : Kind::Any;
        }
        default:
            return Kind::Any;
    }
}

// Each kind has one array with exactly one entry per row, and that one gives the count. Text and
// Any columns keep no NULL flags.
size_t RowStore::cells(const Column& c) const {
    switch (c.kind) {
        case Kind::Text:
            return c.at.size();
        case Kind::Any:
            return c.any.size();
        default:
            return c.nulls.size();
    }
}

QVariant RowStore::cell(const Column& c, size_t row) const {
    switch (c.kind) {
        case Kind::Any:
            return c.any[row];
        case Kind::Text: {
            const std::uint32_t at = c.at[row];
            if (at == kNullText)
                return c.nullValue;
            const std::string_view stored = textAt(c.bytes, at);
            const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
            size_t size = stored.size();
            if (size == 0)
                return QVariant(QString(u""_qs));  // empty, not null
            // fromUtf8 takes a leading U+FEFF for a byte order mark; here it is text.
            QString marks;
            // A loop, because taking off one mark can leave another in front: the bytes EF BB BF
            // EF BB BF 41 give two U+FEFF and then "A".
            while (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
                marks += QChar(0xFEFF);
                p += 3;
                size -= 3;
            }
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(size));
            return QVariant(marks.isEmpty() ? text : marks + text);
        }
        default:
            break;
    }
    // Must come before the values are read, since a NULL leaves a plain 0 in the value array.
    if (c.nulls[row])
        return c.nullValue;
    switch (c.kind) {
        case Kind::Bool:
            return QVariant(c.i32[row] != 0);
        case Kind::Int:
            return QVariant(int(c.i32[row]));
        case Kind::UInt:
            return QVariant(uint(std::uint32_t(c.i32[row])));
        case Kind::LongLong:
            return QVariant(qlonglong(c.i64[row]));
        case Kind::Double: {
            double d;
            std::memcpy(&d, &c.i64[row], sizeof d);
            return QVariant(d);
        }
        case Kind::Date:
            return QVariant(QDate::fromJulianDay(c.i32[row]));
        case Kind::DateTime: {
            const std::int64_t v = c.i64[row];
            return QVariant(QDateTime(QDate::fromJulianDay(v / kMsPerDay),
                                      QTime::fromMSecsSinceStartOfDay(int(v % kMsPerDay))));
        }
        default:
            return c.nullValue;  // Unset: nothing but NULLs so far
    }
}

QVariant RowStore::value(size_t row, int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    const Column& c = columns_[size_t(column)];
    // Compared with the column's cells and not with rows_, so a cell can be read before its row is
    // ended.
    if (row >= cells(c))
        return {};
    return cell(c, row);
}

// Anything out of range counts as NULL, in line with the invalid QVariant that value gives there.
bool RowStore::isNull(size_t row, int column) const {
    if (column < 0 || column >= columnCount())
        return true;
    const Column& c = columns_[size_t(column)];
    if (row >= cells(c))
        return true;
    switch (c.kind) {
        case Kind::Text:
            return c.at[row] == kNullText;
        case Kind::Any:
            return c.any[row].isNull();
        default:
            return c.nulls[row];
    }
}

// The cells are rebuilt through cell while the old kind and arrays are still in place, and only
// then is the column replaced. That also drops its text bytes and pool. Cost grows with the rows
// already held, but it happens at most once per column between resets.
void RowStore::becomeAny(Column& c) {
    if (c.kind == Kind::Any)
        return;
    std::vector<QVariant> any;
    const size_t n = cells(c);
    any.reserve(n);
    for (size_t r = 0; r < n; ++r)
        any.push_back(cell(c, r));
    Column fresh;
    fresh.kind = Kind::Any;
    fresh.nullSeen = c.nullSeen;
    fresh.nullValue = c.nullValue;
    fresh.any = std::move(any);
    c = std::move(fresh);
}

// The first value of an Unset column decides its kind; the NULLs before it stay NULLs.
void RowStore::start(Column& c, Kind kind) {
    // An Unset column holds nothing but NULLs, so the flags give their number. After three NULLs,
    // an int 7 makes the flags 1, 1, 1, 0 and i32 0, 0, 0, 7.
    const size_t n = c.nulls.size();
    c.kind = kind;
    switch (kind) {
        case Kind::Text:
            c.nulls.clear();
            c.nulls.shrink_to_fit();
            c.at.assign(n, kNullText);
            break;
        case Kind::Any:
            c.nulls.clear();
            c.nulls.shrink_to_fit();
            // One form serves them all: a NULL of a second type would already have made the column
            // Any.
            c.any.assign(n, c.nullValue);
            break;
        case Kind::LongLong:
        case Kind::Double:
        case Kind::DateTime:
            c.i64.assign(n, 0);
            break;
        default:
            c.i32.assign(n, 0);
    }
}

// False when the column must first turn into QVariants to keep this NULL as it is.
bool RowStore::appendNull(Column& c, const QVariant& null) {
    // A column remembers a single NULL form, taken from its first NULL; later ones are stored only
    // as a mark, so they must have the same type.
    if (!c.nullSeen) {
        c.nullSeen = true;
        c.nullValue = null;
    } else if (null.metaType() != c.nullValue.metaType()) {
        // An Any column can end up here as well; becomeAny then does nothing and append pushes the
        // NULL as it came.
        return false;
    }
    switch (c.kind) {
        case Kind::Text:
            c.at.push_back(kNullText);
            break;
        case Kind::Any:
            c.any.push_back(null);
            break;
        case Kind::Unset:
            c.nulls.push_back(true);
            break;
        case Kind::LongLong:
        case Kind::Double:
        case Kind::DateTime:
            c.nulls.push_back(true);
            c.i64.push_back(0);
            break;
        default:
            c.nulls.push_back(true);
            c.i32.push_back(0);
    }
    return true;
}

// The column index is not checked and must be in range.
void RowStore::append(int column, const QVariant& v) {
    Column& c = columns_[size_t(column)];
    if (v.isNull()) {
        if (!appendNull(c, v)) {
            becomeAny(c);
            c.any.push_back(v);
        }
        return;
    }
    const Kind kind = kindOf(v);
    // start may itself choose Any, so the switch below looks at the column's kind, not at the
    // value's.
    if (c.kind == Kind::Unset)
        start(c, kind);
    else if (c.kind != kind)
        becomeAny(c);
    switch (c.kind) {
        case Kind::Any:
            c.any.push_back(v);
            return;
        case Kind::Text: {
            const QByteArray utf8 = v.toString().toUtf8();
            // appendText adds the cell itself and may turn the column into Any when its bytes run
            // out of 4-byte places, so nothing more may be pushed here.
            appendText(c, std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
        default:
            break;
    }
    // Flag and value are pushed as a pair; one without the other would shift every later row.
    c.nulls.push_back(false);
    switch (c.kind) {
        case Kind::Bool:
            c.i32.push_back(v.toBool() ? 1 : 0);
            break;
        case Kind::Int:
            c.i32.push_back(v.toInt());
            break;
        case Kind::UInt:
            // Only the bits are kept: 4000000000 is stored as -294967296, and cell turns it back.
            c.i32.push_back(std::int32_t(v.toUInt()));
            break;
        case Kind::LongLong:
            c.i64.push_back(v.toLongLong());
            break;
        case Kind::Double: {
            const double d = v.toDouble();
            std::int64_t bits;
            std::memcpy(&bits, &d, sizeof d);
            c.i64.push_back(bits);
            break;
        }
        case Kind::Date:
            c.i32.push_back(std::int32_t(v.toDate().toJulianDay()));
            break;
        case Kind::DateTime: {
            const QDateTime t = v.toDateTime();
            c.i64.push_back(t.date().toJulianDay() * kMsPerDay + t.time().msecsSinceStartOfDay());
            break;
        }
        default:
            break;
    }
}

bool RowStore::appendUtf8(int column, const char* bytes, size_t size) {
    const QByteArrayView view(bytes, qsizetype(size));
    // Checked before anything is touched, so that a refusal leaves even an Unset column as it was.
    if (!view.isValidUtf8())
        return false;
    Column& c = columns_[size_t(column)];
    if (c.kind == Kind::Unset)
        start(c, Kind::Text);
    if (c.kind == Kind::Text) {
        // The bytes go in directly, without a QString in between.
        appendText(c, std::string_view(bytes, size));
        return true;
    }
    append(column, QVariant(QString::fromUtf8(view)));
    return true;
}

void RowStore::appendLocalDateTime(int column, QDate date, QTime time) {
    Column& c = columns_[size_t(column)];
    if (c.kind == Kind::Unset && date.isValid() && time.isValid() && fitsInt32(date.toJulianDay()))
        start(c, Kind::DateTime);
    if (c.kind != Kind::DateTime || !date.isValid() || !time.isValid() ||
        !fitsInt32(date.toJulianDay())) {
        // append judges the finished QDateTime and moves the column to QVariants where needed.
        append(column, QVariant(QDateTime(date, time)));
        return;
    }
    c.nulls.push_back(false);
    c.i64.push_back(date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay());
}

void RowStore::appendRow(const QList<QVariant>& values) {
    // A short list is filled up with untyped NULLs, which make a column with typed NULLs Any;
    // surplus values are ignored.
    for (int i = 0; i < columnCount(); ++i)
        append(i, i < values.size() ? values[i] : QVariant());
    endRow();
}

void RowStore::appendRows(const RowStore& other) {
    for (int i = 0; i < columnCount() && i < other.columnCount(); ++i) {
        Column& c = columns_[size_t(i)];
        const Column& o = other.columns_[size_t(i)];
        // Flags can be copied across only if both columns' NULLs read alike, or one has none.
        const bool sameNulls =
            !c.nullSeen || !o.nullSeen || c.nullValue.metaType() == o.nullValue.metaType();
        if (c.kind == o.kind && sameNulls && c.kind != Kind::Unset && c.kind != Kind::Any) {
            if (!c.nullSeen && o.nullSeen) {
                // The copied flags will read through this column's nullValue, so it must be set
                // first.
                c.nullSeen = true;
                c.nullValue = o.nullValue;
            }
            if (c.kind == Kind::Text) {
                // Each text goes through this column's own pool of repeated texts.
                for (const std::uint32_t at : o.at) {
                    if (at == kNullText)
                        c.at.push_back(kNullText);
                    else
                        appendText(c, textAt(o.bytes, at));
                }
                continue;
            }
            // A kind uses either i32 or i64 and the other is empty on both sides, so inserting
            // both is right for each kind.
            c.nulls.insert(c.nulls.end(), o.nulls.begin(), o.nulls.end());
            c.i32.insert(c.i32.end(), o.i32.begin(), o.i32.end());
            c.i64.insert(c.i64.end(), o.i64.begin(), o.i64.end());
            continue;
        }
        const size_t n = other.cells(o);
        // append lets an Unset column take its kind from the other's values and a mismatched one
        // become Any.
        for (size_t r = 0; r < n; ++r)
            append(i, other.cell(o, r));
    }
    rows_ += other.rows_;
}

}  // namespace korvel
