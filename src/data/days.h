#pragma once

#include <QDate>
#include <QString>

namespace korvel {

// A calendar day counted from 30.12.1899, the system's "no date" (day 0).
// Days before it are negative; 01.01.0001 marks a term without end.
using Day = int;

inline constexpr Day kNoDate = 0;

inline QDate dayZero() {
    return QDate(1899, 12, 30);
}
inline QDate endlessDate() {
    return QDate(1, 1, 1);
}

inline QDate dateOfDay(Day d) {
    return dayZero().addDays(d);
}
inline Day dayOfDate(const QDate& date) {
    return Day(dayZero().daysTo(date));
}

inline const Day kEndless = dayOfDate(endlessDate());

// DD.MM.YYYY, the form every date is shown in.
inline QString dayText(Day d) {
    return dateOfDay(d).toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace korvel
