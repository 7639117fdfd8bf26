/*
 * Reads one nullable column value as a number, text, day or boolean, or renders it for display.
 * The typed readers first send NULL to nullError, which throws with the column's name, then take a
 * value whose variant type already fits and otherwise parse its text. Text that cannot be parsed
 * throws a ConversionError quoting it, while the display path turns NULL into an empty string.
 */
#include "data/field.h"

#include "data/errors.h"

#include <QDateTime>
#include <limits>

namespace korvel {

void Field::nullError(const char* kind) const {
    throw ConversionError(QStringLiteral("Значение столбца \"%1\" отсутствует (NULL) и не может "
                                         "быть прочитано как %2")
                              .arg(column_, QString::fromUtf8(kind)));
}

int Field::asInteger() const {
    if (isNull())
        nullError("целое число");
    switch (value_.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::SChar:
            return value_.toInt();
        case QMetaType::Bool:
            return value_.toBool() ? 1 : 0;
        default:
            break;
    }
    // Wider integers and text are parsed as 64 bits and then range-checked: "3000000000" parses
    // but throws instead of wrapping, and "12.5" fails to parse.
    bool ok = false;
    const qlonglong v = value_.toString().trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(value_.toString()));
    return int(v);
}

QString Field::asString() const {
    if (isNull())
        nullError("текст");
    // The text is the display form, so a date reads as "05.03.2024" and a boolean as "True".
    return displayTextOf(value_);
}

Day Field::asDay() const {
    if (isNull())
        nullError("дата");
    QDate d;
    switch (value_.typeId()) {
        case QMetaType::QDate:
            d = value_.toDate();
            break;
        case QMetaType::QDateTime:
            d = value_.toDateTime().date();
            break;
        default:
            // Ten characters cut the time off "2024-03-05 10:00:00"; the dotted form below must
            // match the whole text.
            d = QDate::fromString(value_.toString().left(10), Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(value_.toString(), QStringLiteral("dd.MM.yyyy"));
    }
    if (!d.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(value_.toString()));
    return dayOfDate(d);
}

bool Field::asBoolean() const {
    if (isNull())
        nullError("логическое значение");
    if (value_.typeId() == QMetaType::Bool)
        return value_.toBool();
    // The words ignore case but the single letters must be lower case; any other integer than 0 is
    // true, so "2" is true and "T" throws.
    const QString t = value_.toString().trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"t")
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"f")
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
    return v != 0;
}

QString Field::displayText() const {
    return displayTextOf(value_);
}

QString displayTextOf(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

}  // namespace korvel
