#pragma once

#include "data/days.h"
#include "records/ipra_states.h"

#include <optional>

namespace korvel {

// The IPRA's state and its deadlines. The server has the same rules as SQL functions
// (korvel_ipra_state, korvel_no_end, korvel_ending_soon, korvel_overdue in db/schema.sql),
// which the lists, counts and reports call; both are tried on one table of cases.

// The state from the events counted by state, of an IPRA or of one group of measures:
// 2 when any is returned, else 3 when any is sent, else 4 when there are events and all are
// accepted, else 1.
int IpraStateOfEvents(int events, int returned, int sent, int accepted);

// The state of an IPRA: kClosedState when it is closed, else what its events give
// (korvel_ipra_state with `closed` on the server).
int IpraStateOf(bool closed, int events, int returned, int sent, int accepted);

// An end date that is none: missing, the "no date" day (30.12.1899) or the endless 01.01.0001.
bool IsNoEndDate(std::optional<Day> end);

// The end is today or ahead and within `period` whole months, and the state is neither 2
// (returned: the organisation already has work on it), 4 (all accepted) nor 5 (closed). An
// unknown state counts as none of them.
bool EndingSoon(std::optional<int> state, std::optional<Day> end, Day today, int period);

// A real end date has passed and the state is neither 4 nor 5 (closed).
bool Overdue(std::optional<int> state, std::optional<Day> end, Day today);

// What a row shows: closed, else overdue, else ending soon, else undistributed (nobody
// responsible yet), else its state; none for an unknown state with nothing else to say.
std::optional<IpraMark> IpraRowMark(std::optional<int> state, bool distributed,
                                    std::optional<Day> end, Day today, int period);

}  // namespace korvel
