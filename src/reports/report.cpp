/*
 * Turns a cell into text: empty when null, a fixed format for a QDate, QVariant's own conversion
 * otherwise.
 */
#include "reports/report.h"

namespace korvel {

QString cellText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"dd.MM.yyyy"_qs);
    return value.toString();
}

}  // namespace korvel
