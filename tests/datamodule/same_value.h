#pragma once

// Whether a value read back is the value that was read: the same kind, NULL
// form and value; a text keeps empty apart from null, a date time its time
// zone kind, a double its bits.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstring>

namespace korvel::test {

inline QString describe(const QVariant& v) {
    return QStringLiteral("%1 valid=%2 null=%3 [%4]")
        .arg(QString::fromLatin1(v.typeName()))
        .arg(v.isValid())
        .arg(v.isNull())
        .arg(v.toString());
}

inline bool same(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid() || a.isNull() != b.isNull() || a.metaType() != b.metaType())
        return false;
    switch (a.typeId()) {
        case QMetaType::QString:
            return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
        case QMetaType::QDateTime:
            return a.toDateTime() == b.toDateTime() &&
                   a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
        case QMetaType::Double: {
            const double x = a.toDouble(), y = b.toDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            return a == b;
    }
}

}  // namespace korvel::test
