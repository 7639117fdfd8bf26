/*
 * Moves a date to the limit it breaks, notes the message and the new date, and tests again from
 * the first rule. Each rule is marked as used when it acts, so the loop ends after three
 * corrections at most.
 */
#include "pages/orgipra/date_checks.h"

#include <array>

namespace korvel {

namespace {

// The values index the used flags; kRules is both their number and the answer that nothing is
// broken.
enum Rule { kPeriodFrom, kPeriodTo, kIssueDate, kRules };

// The first rule (not yet used) that the date breaks, or kRules.
Rule brokenRule(Day date, const DateLimits& l, const std::array<bool, kRules>& used) {
    // Without a period end the start is not checked either; an endless period still has its start
    // checked.
    if (!used[kPeriodFrom] && date < l.periodFrom && l.periodTo != kNoDate)
        return kPeriodFrom;
    if (!used[kPeriodTo] && date > l.periodTo && l.periodTo != kEndless && l.periodTo != kNoDate)
        return kPeriodTo;
    if (!used[kIssueDate] && date < l.issueDate)
        return kIssueDate;
    return kRules;
}

}  // namespace

QList<DateCorrection> DateCorrections(Day entered, const DateLimits& limits) {
    QList<DateCorrection> out;
    std::array<bool, kRules> used{};
    Day date = entered;
    // With day numbers, 5 against a period of 10 to 20 and issue day 12 becomes 10, then 12. With
    // issue day 25 it becomes 10, 25 and finally 20.
    for (;;) {
        const Rule rule = brokenRule(date, limits, used);
        if (rule == kRules)
            return out;
        used[rule] = true;
        switch (rule) {
            case kPeriodFrom:
                date = limits.periodFrom;
                out.append({u"Дата выполнения не входит в период исполнения (раньше его начала)"_qs,
                            date});
                break;
            case kPeriodTo:
                date = limits.periodTo;
                out.append(
                    {u"Дата выполнения не входит в период исполнения (позже его окончания)"_qs,
                     date});
                break;
            case kIssueDate:
                date = limits.issueDate;
                out.append({u"Дата выполнения раньше даты разработки ИПРА"_qs, date});
                break;
            case kRules:
                break;
        }
    }
}

}  // namespace korvel
