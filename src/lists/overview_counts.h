#pragma once

#include "data/days.h"
#include "lists/work_lists.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace korvel {

class Query;

// «Обзор»: for each responsible organisation (and the IPRAs not yet distributed) how many
// IPRAs it holds and how many of them stand in each work list, so that the organisation
// that is behind shows at a glance. Counted from the kept row of each IPRA (k_ipra_events)
// by the same conditions as the work lists.
enum class OverviewColumn {
    Ipras,
    NotStarted,
    InWork,
    AwaitingReview,
    Returned,
    Expiring,
    Overdue
};
inline constexpr int kOverviewColumnCount = 7;

struct OverviewColumnInfo {
    OverviewColumn column;
    QString caption;
    QString sqlName;               // of the overview query
    std::optional<WorkList> list;  // the work list a click opens; none: the whole list
};
const std::array<OverviewColumnInfo, kOverviewColumnCount>& overviewColumns();

struct OverviewRow {
    std::optional<int> orgId;  // none: not distributed
    QString name;       // the organisation's name; «Не распределены» for none
    QString shortName;  // its short name (rhb_exc.scode), empty when it has none
    std::array<int, kOverviewColumnCount> n{};
    int of(OverviewColumn c) const { return n[size_t(c)]; }
};

// The name of the row without an organisation.
QString undistributedName();

// «В работе»: events are recorded and none is yet sent, returned or every one accepted.
SqlCondition inWorkCondition();

// One row per organisation that holds an IPRA, the undistributed first, then by name. `q` is
// a free query; it is left closed.
std::vector<OverviewRow> readOverview(Query& q, Day today, int alertPeriod);

}  // namespace korvel
