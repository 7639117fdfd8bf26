#include "app/report_options.h"

namespace korvel {

QDate dateOption(const QString& option, const QString& text) {
    for (const QString& form : {u"dd.MM.yyyy"_qs, u"yyyy-MM-dd"_qs}) {
        const QDate d = QDate::fromString(text, form);
        if (d.isValid())
            return d;
    }
    throw UsageError{u"%1: не дата: %2 (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)"_qs.arg(option, text)};
}

int numberOption(const QString& option, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0)
        throw UsageError{u"%1: не число: %2"_qs.arg(option, text)};
    return n;
}

}  // namespace korvel
