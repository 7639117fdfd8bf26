#pragma once

#include "data/days.h"

#include <QList>
#include <QString>

namespace korvel {

// What a completion date is checked against: the execution period of the event's group and
// the day the IPRA was issued.
struct DateLimits {
    Day periodFrom = kNoDate;
    Day periodTo = kNoDate;  // kNoDate: no end given; kEndless: a term without end
    Day issueDate = kNoDate;
};

// One correction of an entered date: the message shown and the day the date becomes.
struct DateCorrection {
    QString message;
    Day corrected = kNoDate;

    friend bool operator==(const DateCorrection&, const DateCorrection&) = default;
};

// The corrections an entered completion date goes through, in the order they are made; empty
// when the date is in range. A corrected date is checked again from the first rule, so one
// entry may give several messages (the period start, then the issue date). Each rule corrects
// at most once: limits that contradict each other (a period starting after it ends, an IPRA
// issued after its period ended) would otherwise correct the date for ever.
QList<DateCorrection> DateCorrections(Day entered, const DateLimits& limits);

}  // namespace korvel
