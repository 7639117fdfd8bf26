#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

// The rows of a query result, kept column by column: numbers and dates in
// arrays of their own kind, texts as UTF-8 in one buffer per column with a
// 4-byte place per row, and a text repeated through a column (an organisation,
// a state in words) kept once. A list of half a million rows holds a few
// hundred bytes a row this way instead of a QVariant per cell.
//
// A value reads back as the QVariant it was appended as, kind, NULL form and
// all: a column meeting a value it cannot keep that way (another kind than its
// earlier values, a date time that is not local time, an invalid date, a text
// with a lone surrogate) turns into a column of plain QVariants.
class RowStore {
  public:
    void reset(int columns);  // no rows, so many columns
    void clear() { reset(0); }
    size_t rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }

    QVariant value(size_t row, int column) const;
    bool isNull(size_t row, int column) const;

    // A row is appended cell by cell, one for each column in order, then ended.
    void append(int column, const QVariant& value);
    // A text as UTF-8 bytes; false (nothing appended) when they are not valid UTF-8.
    bool appendUtf8(int column, const char* bytes, size_t size);
    // QDateTime(date, time) in local time, kept without making it first.
    void appendLocalDateTime(int column, QDate date, QTime time);
    void endRow() { ++rows_; }
    void appendRow(const QList<QVariant>& values);
    // The rows of another store with the same columns, after these; each value reads back
    // as it did there.
    void appendRows(const RowStore& other);

    // Room for so many rows more, when the count is known ahead.
    void reserve(size_t rows);

  private:
    enum class Kind : std::uint8_t {
        Unset,
        Bool,
        Int,
        UInt,
        LongLong,
        Double,
        Date,
        DateTime,
        Text,
        Any
    };

    // Where each distinct text of a column starts in its bytes, by the text's hash:
    // open addressing over the places, so that looking a text up copies nothing.
    struct TextPool {
        std::vector<std::pair<size_t, std::uint32_t>> places;  // hash, place; kNullText: free
        size_t size = 0;
        std::uint32_t find(const std::vector<char>& bytes, std::string_view text,
                           size_t hash) const;
        void insert(size_t hash, std::uint32_t at);
    };

    struct Column {
        Kind kind = Kind::Unset;
        bool nullSeen = false;
        QVariant nullValue;             // how a NULL of this column reads
        std::vector<bool> nulls;        // the numbers and dates
        std::vector<std::int32_t> i32;  // Bool, Int, UInt, Date (Julian day)
        std::vector<std::int64_t> i64;  // LongLong, Double (its bits), DateTime
        std::vector<std::uint32_t> at;  // Text: where its length and bytes start
        std::vector<char> bytes;        // Text
        std::vector<QVariant> any;
        // Repeated texts: their place in bytes, while the column repeats enough.
        TextPool pool;
        size_t textsSeen = 0;
        bool pooling = true;
    };

    static constexpr std::uint32_t kNullText = 0xFFFFFFFFu;

    static Kind kindOf(const QVariant& v);
    QVariant cell(const Column& c, size_t row) const;
    size_t cells(const Column& c) const;
    void becomeAny(Column& c);
    void start(Column& c, Kind kind);
    bool appendNull(Column& c, const QVariant& null);
    void appendText(Column& c, std::string_view utf8);
    static std::string_view textAt(const std::vector<char>& bytes, std::uint32_t at);

    std::vector<Column> columns_;
    size_t rows_ = 0;
};

}  // namespace korvel
