/*
 * Turns a value's text into a day, a 32-bit integer or a boolean, or throws ValueKindError
 * carrying the text and a Russian phrase for the kind expected. The characters are checked one by
 * one and only ASCII digits count, so locale plays no part. Nothing is trimmed first: blanks are
 * accepted only after a date.
 */
#include "import/ipra_values.h"

#include "data/errors.h"

#include <QDate>
#include <limits>

namespace korvel {
namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads up to `maxDigits` digits at `pos`; false when there is none.
bool readNumber(const QString& text, qsizetype& pos, int maxDigits, int& number) {
    // On return `pos` is just after the last digit taken; digits beyond `maxDigits` are left for
    // the caller's next check. DateValue asks for four at most, so `number` cannot overflow.
    const qsizetype start = pos;
    number = 0;
    while (pos < text.size() && pos - start < maxDigits && isAsciiDigit(text[pos])) {
        number = number * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return pos > start;
}

bool readDash(const QString& text, qsizetype& pos) {
    if (pos < text.size() && text[pos] == u'-') {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

Day DateValue(const QString& text) {
    qsizetype pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // pos == 4 demands a four-digit year: 2017-2-3 passes, 17-02-03 fails. In 2017-02-031 the day
    // is read as 03 and the leftover 1 fails the end check.
    bool ok = readNumber(text, pos, 4, year) && pos == 4 && readDash(text, pos) &&
              readNumber(text, pos, 2, month) && readDash(text, pos) &&
              readNumber(text, pos, 2, day);
    while (ok && pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
    const QDate date = ok && pos == text.size() ? QDate(year, month, day) : QDate();
    if (!date.isValid()) {  // also year 0 and days such as 2017-02-30
        throw ValueKindError(QStringLiteral("'%1' is not a valid date").arg(text),
                             u"дата вида ГГГГ-ММ-ДД"_qs);
    }
    return dayOfDate(date);
}

qint32 IntegerValue(const QString& text) {
    const bool negative = text.startsWith(u'-');
    const qsizetype first = negative || text.startsWith(u'+') ? 1 : 0;
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not. Testing
    // after each digit also keeps the 64-bit magnitude from overflowing on a long text.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    bool ok = first < text.size();
    for (qsizetype pos = first; ok && pos < text.size(); ++pos) {
        ok = isAsciiDigit(text[pos]);
        if (ok) {
            magnitude = magnitude * 10 + (text[pos].unicode() - u'0');
            ok = magnitude <= limit;
        }
    }
    if (!ok) {
        throw ValueKindError(QStringLiteral("'%1' is not a valid integer value").arg(text),
                             u"целое число"_qs);
    }
    return qint32(negative ? -magnitude : magnitude);
}

bool BooleanValue(const QString& text) {
    if (text.compare(u"true", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(u"false", Qt::CaseInsensitive) == 0) {
        return false;
    }
    // A number of any size: only whether it is zero matters.
    qsizetype pos = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    bool digits = false;
    bool nonZero = false;
    bool point = false;
    bool ok = true;
    for (; ok && pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (isAsciiDigit(c)) {
            digits = true;
            nonZero = nonZero || c != u'0';
        } else {
            // A second point or any other character is an error. So -0.0 is false and .5 is true,
            // while a lone sign or point fails below for want of a digit.
            ok = c == u'.' && !point;
            point = true;
        }
    }
    if (!ok || !digits) {
        throw ValueKindError(QStringLiteral("'%1' is not a valid boolean value").arg(text),
                             u"true, false или число"_qs);
    }
    return nonZero;
}

}  // namespace korvel
