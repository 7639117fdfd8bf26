#pragma once

#include "data/days.h"
#include "lists/sql_condition.h"

#include <QString>
#include <array>
#include <optional>

namespace korvel {

class Query;

// The work lists of the IPRA list pages: what needs attention, each with
// its live count.
enum class WorkList {
    Expiring,
    Overdue,
    Returned,
    NotStarted,
    AwaitingReview,
    ReadyForBureau,
    ReportLate
};
inline constexpr int kWorkListCount = 7;

struct WorkListInfo {
    WorkList list;
    QString caption;
    QString column;  // of the counts query
};
const std::array<WorkListInfo, kWorkListCount>& workLists();

// The condition on kv_ipra_mo rows of one work list, for `today` and the
// alert period (whole months); a closed IPRA (state 5) is in none of them but
// «К отправке в бюро» (a refused IPRA's report is still owed):
// - «Срок истекает»: ending soon (records/ipra_marks.h: the end is today or
//   ahead within the alert period, the state neither 2 nor 4);
// - «Просрочено»: overdue (a real end date has passed, the state not 4; an
//   IPRA without an end date never is);
// - «Возвращено»: an event was returned (state 2);
// - «Не начато»: no event recorded yet;
// - «Ожидает проверки»: an event is closed and sent, waiting for review;
// - «К отправке в бюро»: ready for the bureau — the outcome accepted and every group the
//   IPRA prescribes with an accepted result;
// - «Просрочена отправка»: the report was due (k_vars BureauReportDays before the end,
//   korvel_report_days) and the day has passed, and the IPRA was never marked as sent; an
//   IPRA without end has no such day.
// «К отправке в бюро» leaves out what was marked as sent and not changed since
// (kv_bureau_ready in db/schema.sql holds that rule).
SqlCondition workListCondition(WorkList list, Day today, int alertPeriod);
// The rule of one work list on the row `row` (its columns id, enddt, state, events,
// events_sent and closed, as kv_ipra_mo has them), the day being the parameter `today` (the alert
// period :wl_period); for a statement that counts by them beside figures of its own.
QString workListRuleSql(WorkList list, const QString& row, const QString& today);

// The IPRAs whose report to the bureau is whole, sent or not, closed or not (a refusal of
// the IPRA as a whole is its result): what the bureau's documents of a period take.
SqlCondition bureauResultsReadyCondition();
// Of those, the reports to send: «К отправке в бюро».
SqlCondition bureauToSendCondition();

// One narrow row per IPRA with the columns of kv_ipra_mo the work lists' conditions name,
// from the kept totals (k_ipra_events), for counts that pass over every IPRA.
QString keptIpraRowsSql();

// The reviewer's own list on the execution page: the IPRAs with an event sent or reviewed
// (their state 2, 3 or 4), and those with a group result or the outcome sent or reviewed,
// which may have no event at all (every group not carried out) and still go to the bureau.
SqlCondition reviewerOwnCondition();

// The IPRAs of one responsible organisation (levels 5, 8 and 10 narrow the
// lists and counts by it).
SqlCondition responsibleOrgCondition(int orgId);

struct WorkListCounts {
    std::array<int, kWorkListCount> n{};
    int of(WorkList l) const { return n[size_t(l)]; }
};

// The counts over the IPRAs that `where` and `search` select, in one query.
// They are counted from the kept row of each IPRA (k_ipra_events), so `where` may name
// only its columns: id, enddt, resp_mo_id, state, events, events_sent and closed, as kv_ipra_mo
// has them. `search` may name any column of kv_ipra_mo. `q` is a free query; it is
// left closed.
// The statement of readWorkListCounts, with the parameters of `where` and `search` and the
// period's :wl_today and :wl_period (the alert period in whole months).
QString workListCountsSql(const SqlCondition& where, const SqlCondition& search = {});
WorkListCounts readWorkListCounts(Query& q, const SqlCondition& where, Day today, int alertPeriod,
                                  const SqlCondition& search = {});

}  // namespace korvel
