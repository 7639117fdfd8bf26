#pragma once

#include "data/days.h"
#include "records/ipra_states.h"
#include "reports/report_request.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace korvel {

class Connection;

// IPRAs of one responsible organisation by their state (kv_ipra_mo.state 1 to 5, the last
// the closed ones).
struct OrganisationStates {
    QString organisation;  // «Не распределены» for the IPRAs without one
    QString shortName;     // the dictionary's short name, empty when it has none
    std::array<int, kClosedState> byState{};
};

// The IPRAs of the request's period and organisation, per responsible organisation and
// state, counted on the server; organisations by name.
std::vector<OrganisationStates> IprasByOrganisationAndState(Connection& connection,
                                                            const ReportRequest& request);

struct MonthCount {
    QDate month;  // its first day
    int ipras = 0;
};

// The IPRAs (of organisation orgId, 0 for all) whose end date falls in each of the twelve
// months from today's on, the rest of this month first.
std::vector<MonthCount> IprasEndingByMonth(Connection& connection, int orgId, Day today);

}  // namespace korvel
