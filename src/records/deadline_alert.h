#pragma once

#include "data/days.h"

namespace korvel {

// Whole months between two days, either way round: the difference in days divided by
// 30.4375, truncated. Every deadline highlight of the program counts months this way.
int WholeMonthsBetween(Day a, Day b);

// True when `date` lies at most `period` whole months from `today`, ahead or behind.
bool WithinAlertPeriod(Day date, Day today, int period);

// The first and last day that lie within `period` whole months of `today` by the rule above,
// for statements that select by it on the server.
struct DayRange {
    Day first;
    Day last;
};
DayRange AlertPeriodDays(Day today, int period);

// The workstation's calendar day.
Day Today();

}  // namespace korvel
