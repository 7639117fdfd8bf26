/*
 * Pins down which texts convert to a date, an integer or a boolean, and the exact message for
 * those that do not. Each conversion has a table of rows and a test that runs once per row:
 * accepted texts are compared by value, and refused ones go through expectError, which wants a
 * ConversionError quoting the text unchanged.
 */
#include "data/errors.h"
#include "import/ipra_values.h"

#include <QTest>

using namespace korvel;

class TestIpraValues : public QObject {
    Q_OBJECT

  private slots:
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day");  // dd.MM.yyyy, or empty when the text is refused
        QTest::newRow("plain") << "2017-03-01"
                               << "01.03.2017";
        // Whitespace is accepted after a date but not before it, as the "leading blank" row shows.
        // Integers are stricter and refuse it on both sides.
        QTest::newRow("trailing blanks") << "2017-03-01  "
                                         << "01.03.2017";
        QTest::newRow("trailing newline") << "2017-03-01\n"
                                          << "01.03.2017";
        QTest::newRow("one-digit month and day") << "2017-3-1"
                                                 << "01.03.2017";
        // Year 1 must convert although year 0 is refused.
        QTest::newRow("without end") << "0001-01-01"
                                     << "01.01.0001";
        QTest::newRow("day zero") << "1899-12-30"
                                  << "30.12.1899";
        QTest::newRow("leap day") << "2016-02-29"
                                  << "29.02.2016";
        // A time or zone refuses the whole text; it is not dropped to keep the date in front of
        // it.
        QTest::newRow("time part") << "2017-03-01T00:00:00"
                                   << "";
        QTest::newRow("time zone") << "2017-03-01+03:00"
                                   << "";
        QTest::newRow("day first") << "01.03.2017"
                                   << "";
        QTest::newRow("leading blank") << " 2017-03-01"
                                       << "";
        QTest::newRow("short year") << "17-03-01"
                                    << "";
        // 2017 is no leap year, so the text is refused and not rolled over to 01.03.2017.
        QTest::newRow("no such day") << "2017-02-29"
                                     << "";
        QTest::newRow("month 13") << "2017-13-01"
                                  << "";
        QTest::newRow("year 0") << "0000-01-01"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
    }

    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, day);
        // An empty day marks a row whose text must be refused, so this table needs no separate
        // valid column.
        if (day.isEmpty()) {
            expectError([&] { DateValue(text); },
                        QStringLiteral("'%1' is not a valid date").arg(text));
        } else {
            QCOMPARE(dayText(DateValue(text)), day);
        }
    }

    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // In refused rows the number is only a filler, since the test does not look at it.
        QTest::addColumn<int>("number");
        QTest::newRow("34") << "34" << true << 34;
        QTest::newRow("zero") << "0" << true << 0;
        // Leading zeros do not switch to octal, which would give 31 here.
        QTest::newRow("leading zeros") << "0037" << true << 37;
        QTest::newRow("plus") << "+2" << true << 2;
        QTest::newRow("minus") << "-7" << true << -7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // 2147483648 does not fit an int before the minus is applied, so the literal is a long
        // long and is converted afterwards.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        // One above the largest int must be refused, not wrapped round to -2147483648.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("far too large") << "99999999999999999999" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("leading blank") << " 34" << false << 0;
        QTest::newRow("trailing blank") << "34 " << false << 0;
        QTest::newRow("hex") << "0x22" << false << 0;
        QTest::newRow("fraction") << "34.0" << false << 0;
        QTest::newRow("word") << "тридцать" << false << 0;
        // These are the digits 3 and 4 in another script. They are digits to Unicode, yet only
        // ASCII ones are accepted.
        QTest::newRow("arabic-indic digits") << QString::fromUtf16(u"\u0663\u0664") << false << 0;
    }

    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, number);
        if (valid) {
            QCOMPARE(IntegerValue(text), number);
        } else {
            expectError([&] { IntegerValue(text); },
                        QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }

    void booleans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("FaLsE") << "FaLsE" << true << false;
        QTest::newRow("1") << "1" << true << true;
        // A number other than zero is true, whatever its sign.
        QTest::newRow("2") << "2" << true << true;
        QTest::newRow("-1") << "-1" << true << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("000") << "000" << true << false;
        QTest::newRow("0.0") << "0.0" << true << false;
        // Fractions count as they are: cut to an integer, 0.5 would become 0 and so false.
        QTest::newRow("0.5") << "0.5" << true << true;
        // The value exceeds every standard integer type, so a boolean cannot be read by way of
        // IntegerValue.
        QTest::newRow("huge number") << "123456789012345678901234567890" << true << true;
        QTest::newRow("yes") << "yes" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blank around") << " true" << false << false;
        QTest::newRow("two points") << "1.0.0" << false << false;
        QTest::newRow("point only") << "." << false << false;
    }

    void booleans() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, value);
        if (valid) {
            QCOMPARE(BooleanValue(text), value);
        } else {
            expectError([&] { BooleanValue(text); },
                        QStringLiteral("'%1' is not a valid boolean value").arg(text));
        }
    }

  private:
    // Takes the call as a lambda so that it runs inside the try block. An exception of another
    // type is not caught here and so does not pass for a refusal.
    template <class Call>
    static void expectError(Call call, const QString& message) {
        try {
            call();
            // Reached only when the call returned normally. QFAIL leaves this helper and not the
            // calling test, so callers keep expectError as their last step.
            QFAIL("no ConversionError");
        } catch (const ConversionError& error) {
            QCOMPARE(error.text(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestIpraValues)
#include "test_ipra_values.moc"
