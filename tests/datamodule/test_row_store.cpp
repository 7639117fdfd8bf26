// The store of a query's rows gives back each value as it was appended: kind,
// NULL form and text exactly, whatever mix a column holds, also when rows read in steps
// are put together.
#include "data/row_store.h"
#include "datamodule/same_value.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <cmath>

using namespace korvel;
using korvel::test::describe;
using korvel::test::same;

namespace {

using Column = QList<QVariant>;

// The rows r with from <= r < to of the columns, side by side.
RowStore storeOf(const QList<Column>& columns, qsizetype from, qsizetype to) {
    RowStore store;
    // The column count is fixed before the first append, and the column indexes used below run
    // from 0 to one less than it.
    store.reset(int(columns.size()));
    for (qsizetype r = from; r < to; ++r) {
        for (qsizetype c = 0; c < columns.size(); ++c)
            store.append(int(c), columns[c][r]);
        store.endRow();
    }
    return store;
}

// Appends the columns side by side, row by row, and reads every cell back; so too when the
// rows came in two stores, the second's appended to the first (a list read in steps).
void checkRoundTrip(const QList<Column>& columns) {
    // The first column sets the row count, so the other columns must be at least as long: they are
    // indexed without a check of their own.
    const qsizetype rows = columns.isEmpty() ? 0 : columns[0].size();
    // With 5000 rows the splits give 5000 + 0, 1 + 4999 and 2500 + 2500, so appending an empty
    // store is covered as well.
    for (const qsizetype split : {rows, qsizetype(1), rows / 2}) {
        // Only a list without rows gets here, with split 1; storeOf would otherwise read a row 0
        // that does not exist.
        if (split > rows)
            continue;
        RowStore store = storeOf(columns, 0, split);
        store.appendRows(storeOf(columns, split, rows));
        // A failed check returns from this helper only, not from the test that called it, so
        // callers make it their last statement.
        QCOMPARE(store.rowCount(), size_t(rows));
        for (qsizetype r = 0; r < rows; ++r)
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QVariant back = store.value(size_t(r), int(c));
                // QVariant's own == would not do: it converts between numbers, so an int 3 would
                // pass for 3.0, and a NaN never equals itself.
                QVERIFY2(same(back, columns[c][r]),
                         qPrintable(u"row %1 column %2, split at %5: %3 / %4"_qs.arg(r)
                                        .arg(c)
                                        .arg(describe(back), describe(columns[c][r]))
                                        .arg(split)));
                // In Qt 6 a variant holding a null QString or an invalid QDate is not null itself;
                // only an empty variant or one from nullOf counts as NULL here.
                QCOMPARE(store.isNull(size_t(r), int(c)), columns[c][r].isNull());
            }
    }
}

QVariant nullOf(QMetaType type) {
    // Built from a type alone, the variant knows its kind but reports isNull(), unlike QVariant(),
    // which has no kind.
    return QVariant(type);
}

}  // namespace

class TestRowStore : public QObject {
    Q_OBJECT
  private slots:
    void keepsEveryValueAsAppended_data() {
        QTest::addColumn<Column>("column");
        const QDateTime local(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
        const QVariant noText;  // a NULL text reads as no value at all
        QTest::newRow("integers") << Column{QVariant(42), nullOf(QMetaType::fromType<int>()),
                                            QVariant(-2147483647 - 1), QVariant(2147483647)};
        // 4294967295 does not fit a signed int, and the NULL is of kind int though its neighbours
        // are unsigned.
        QTest::newRow("unsigned") << Column{QVariant(4294967295u), QVariant(0u),
                                            nullOf(QMetaType::fromType<int>())};
        QTest::newRow("big integers")
            << Column{QVariant(qlonglong(123456789012)), nullOf(QMetaType::fromType<qlonglong>()),
                      QVariant(qlonglong(-1))};
        QTest::newRow("booleans") << Column{QVariant(true), QVariant(false),
                                            nullOf(QMetaType::fromType<int>())};
        QTest::newRow("doubles") << Column{QVariant(2.5), QVariant(-0.0), QVariant(std::nan("")),
                                           nullOf(QMetaType::fromType<double>())};
        QTest::newRow("dates") << Column{
            QVariant(QDate(2017, 3, 1)), QVariant(QDate(1, 1, 1)), QVariant(QDate(1899, 12, 30)),
            nullOf(QMetaType::fromType<QDate>()), QVariant(QDate(9999, 12, 31))};
        // The invalid date is a value and not a NULL, so it must not come back as one.
        QTest::newRow("an invalid date among dates")
            << Column{QVariant(QDate(2017, 3, 1)), QVariant(QDate()), QVariant(QDate(2017, 3, 2))};
        QTest::newRow("date times")
            << Column{QVariant(local), QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0))),
                      nullOf(QMetaType::fromType<QDateTime>()),
                      QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 1)))};
        // The middle value has the same date and clock time as its neighbours and differs only in
        // its time spec.
        QTest::newRow("a date time in UTC among local ones")
            << Column{QVariant(local), QVariant(QDateTime(local.date(), local.time(), Qt::UTC)),
                      QVariant(local)};
        QTest::newRow("texts") << Column{QVariant(u"Иванов"_qs),    noText,
                                         QVariant(QString(u""_qs)), QVariant(u"ёЁ😀𝄞"_qs),
                                         QVariant(u"ГП № 2   "_qs), QVariant(u"a\r\nb"_qs)};
        // Each of these Cyrillic letters takes two bytes in UTF-8, so 127 letters make 254 bytes,
        // 128 make 256 and 20000 make 40000.
        QTest::newRow("long texts")
            << Column{QVariant(QString(127, u'ж')), QVariant(QString(128, u'ж')),
                      QVariant(QString(20000, u'я')), QVariant(u"x"_qs)};
        // QString::fromUtf8 drops a leading U+FEFF, so a text that went through it would come back
        // one character short.
        QTest::newRow("byte order marks") << Column{
            QVariant(QString(QChar(0xFEFF))),
            QVariant(QString(QChar(0xFEFF)) + QChar(0xFEFF) + u"ab"_qs),
            QVariant(QString(QChar(0xFFFE)) + u"ab"_qs), QVariant(u"x"_qs + QChar(0xFEFF))};
        // Half a surrogate pair has no valid UTF-8 form; a plain conversion would put a
        // replacement character in its place.
        QTest::newRow("a lone surrogate among texts")
            << Column{QVariant(u"a"_qs), QVariant(QString(QChar(0xD800))), QVariant(u"b"_qs)};
        QTest::newRow("a null text inside a value")
            << Column{QVariant(u"a"_qs), QVariant(QString()), QVariant(u"b"_qs)};
        QTest::newRow("kinds mixed")
            << Column{QVariant(1),   QVariant(u"два"_qs),         noText,
                      QVariant(3.0), QVariant(QDate(2020, 1, 1)), QVariant(4)};
        QTest::newRow("NULLs of two forms")
            << Column{noText, QVariant(u"a"_qs), nullOf(QMetaType::fromType<QString>()), noText};
        QTest::newRow("NULLs before the first value") << Column{
            nullOf(QMetaType::fromType<int>()), nullOf(QMetaType::fromType<int>()), QVariant(7)};
        QTest::newRow("nothing but NULLs") << Column{noText, noText};
        // The length is given because the first byte is zero, which would end a C string at once.
        QTest::newRow("other kinds")
            << Column{QVariant(QByteArray("\x00\x01", 2)), QVariant(QTime(12, 0)), noText};
    }
    void keepsEveryValueAsAppended() {
        QFETCH(Column, column);
        checkRoundTrip({column});
    }

    // A list's columns: few organisations over many rows, unique numbers, NULLs here and
    // there; each column decides on its own whether it keeps its texts once.
    void keepsAListOfManyRows() {
        const QStringList orgs{u"ОГБУЗ «Областная клиническая больница»"_qs, u"ГП № 2"_qs,
                               u"ЦРБ"_qs};
        Column id, org, number, end, person;
        // Persons repeat after 100 rows and organisations are three, while the numbers are all
        // different; the largest product, 4999 * 7919 = 39587081, still fits an int.
        for (int r = 0; r < 5000; ++r) {
            id << QVariant(r);
            person << QVariant(u"Иванов %1"_qs.arg(r % 100));
            org << (r % 11 == 0 ? QVariant() : QVariant(orgs[r % 3]));
            number << QVariant(u"%1.77.44/2024"_qs.arg(r * 7919));
            end << (r % 5 == 0 ? nullOf(QMetaType::fromType<QDate>())
                               : QVariant(QDate(2024, 1, 1).addDays(r % 400)));
        }
        checkRoundTrip({id, org, number, end, person});
    }

    // Made from its date and time it reads as QDateTime(date, time) reads.
    void takesLocalDateTimes() {
        // On this day clocks in much of Europe went forward, so 02:30 may not exist locally. The
        // expected value is built by QDateTime itself, which makes the check hold in any time
        // zone.
        const QDate d(2024, 3, 31);
        const QList<QTime> times{QTime(2, 30), QTime(23, 59, 59, 999), QTime(0, 0)};
        RowStore store;
        store.reset(1);
        for (const QTime& t : times) {
            store.appendLocalDateTime(0, d, t);
            store.endRow();
        }
        store.appendLocalDateTime(0, QDate(), QTime(1, 0));  // no date: kept as made
        store.endRow();
        for (qsizetype r = 0; r < times.size(); ++r)
            QVERIFY(same(store.value(size_t(r), 0), QVariant(QDateTime(d, times[r]))));
        QVERIFY(same(store.value(3, 0), QVariant(QDateTime(QDate(), QTime(1, 0)))));
    }

    void takesUtf8AsItIsOnlyWhenValid() {
        RowStore store;
        store.reset(1);
        const QByteArray good = u"Петров 😀"_qs.toUtf8();
        QVERIFY(store.appendUtf8(0, good.constData(), size_t(good.size())));
        store.endRow();
        // C3 opens a two-byte sequence, but 28 is no continuation byte. No endRow follows the
        // refusal, so the next append fills this same row and the count ends at two.
        QVERIFY(!store.appendUtf8(0, "\xC3\x28", 2));  // no valid UTF-8: nothing appended
        QVERIFY(store.appendUtf8(0, "", 0));
        store.endRow();
        QCOMPARE(store.rowCount(), size_t(2));
        QCOMPARE(store.value(0, 0).toString(), u"Петров 😀"_qs);
        // A text of zero length is a value, to be told apart from a NULL.
        QVERIFY(same(store.value(1, 0), QVariant(QString(u""_qs))));
        QVERIFY(!store.value(2, 0).isValid());  // past the rows
        QVERIFY(!store.value(0, 1).isValid());  // past the columns
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_row_store.moc"
