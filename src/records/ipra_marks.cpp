/*
 * Derives an IPRA's state code from its event counts and closed flag, and the single mark a row
 * shows from that state, the end date and today. Nothing is kept between calls: the state and the
 * day come in as arguments, and IpraRowMark stops at the first test that holds.
 */
#include "records/ipra_marks.h"

#include "records/deadline_alert.h"

namespace korvel {

int IpraStateOfEvents(int events, int returned, int sent, int accepted) {
    if (returned > 0)
        return 2;
    if (sent > 0)
        return 3;
    // An IPRA without events would pass 0 == 0, so events > 0 keeps it at state 1.
    if (events > 0 && accepted == events)
        return 4;
    return 1;
}

int IpraStateOf(bool closed, int events, int returned, int sent, int accepted) {
    return closed ? kClosedState : IpraStateOfEvents(events, returned, sent, accepted);
}

bool IsNoEndDate(std::optional<Day> end) {
    return !end || *end == kNoDate || *end == kEndless;
}

bool EndingSoon(std::optional<int> state, std::optional<Day> end, Day today, int period) {
    if (IsNoEndDate(end) || *end < today || !WithinAlertPeriod(*end, today, period))
        return false;
    return state != 2 && state != 4 && state != kClosedState;
}

bool Overdue(std::optional<int> state, std::optional<Day> end, Day today) {
    // Unlike in EndingSoon, state 2 is not exempt: returned work still becomes overdue.
    return !IsNoEndDate(end) && *end < today && state != 4 && state != kClosedState;
}

std::optional<IpraMark> IpraRowMark(std::optional<int> state, bool distributed,
                                    std::optional<Day> end, Day today, int period) {
    if (state == kClosedState)
        return IpraMark::Closed;
    if (Overdue(state, end, today))
        return IpraMark::Overdue;
    if (EndingSoon(state, end, today, period))
        return IpraMark::EndingSoon;
    if (!distributed)
        return IpraMark::Undistributed;
    return state ? markOfIpraState(*state) : std::nullopt;
}

}  // namespace korvel
