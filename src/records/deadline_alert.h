#pragma once

#include "data/days.h"

namespace korvel {

// Whole months between two days, either way round: the difference in days divided by
// 30.4375, truncated. Every deadline highlight of the program counts months this way.
int WholeMonthsBetween(Day a, Day b);

// True when `date` lies at most `period` whole months from `today`, ahead or behind.
bool WithinAlertPeriod(Day date, Day today, int period);

// The workstation's calendar day.
Day Today();

}  // namespace korvel
