/*
 * Turns two grouped count queries into plain vectors. Organisation counts arrive as one record per
 * organisation and state and are folded into one entry with an array of states; month counts are
 * poured into twelve zeroed entries prepared beforehand, so a month without a record stays at 0.
 */
#include "reports/chart_data.h"

#include "data/query.h"
#include "reports/report_sql.h"

namespace korvel {

std::vector<OrganisationStates> IprasByOrganisationAndState(Connection& connection,
                                                            const ReportRequest& request) {
    Query q(connection, u"adoqRepChartStates"_qs, StatesChartSql(request.basis));
    q.setDate(u"from"_qs, request.from);
    q.setDate(u"to"_qs, request.to);
    q.setInteger(u"org"_qs, request.orgId);
    CloseOnExit closer(q);
    q.open();
    std::vector<OrganisationStates> out;
    QVariant last;
    bool first = true;
    for (q.first(); !q.eof(); q.next()) {
        const QVariant id = q[u"resp_mo_id"_qs].value();
        // Only the previous id is compared, so the records of one organisation must come next to
        // each other. The flag makes the opening record start an entry even when its id is null,
        // so out.back() below always has one.
        if (first || id != last) {
            OrganisationStates o;
            o.organisation =
                id.isNull() ? u"Не распределены"_qs : q[u"org_name"_qs].asString().trimmed();
            if (!id.isNull() && !q[u"org_short"_qs].isNull())
                o.shortName = q[u"org_short"_qs].asString().trimmed();
            out.push_back(o);
            last = id;
            first = false;
        }
        const int state = q[u"state"_qs].asInteger();
        if (state >= 1 && state <= kClosedState)
            out.back().byState[size_t(state - 1)] = q[u"n"_qs].asInteger();
    }
    return out;
}

std::vector<MonthCount> IprasEndingByMonth(Connection& connection, int orgId, Day today) {
    const QDate from = dateOfDay(today);
    const QDate start(from.year(), from.month(), 1);
    std::vector<MonthCount> out;
    for (int i = 0; i < 12; ++i)
        out.push_back({start.addMonths(i), 0});
    Query q(connection, u"adoqRepChartMonths"_qs, MonthsChartSql());
    q.setDate(u"from"_qs, from);
    q.setDate(u"after"_qs, start.addMonths(12));
    q.setInteger(u"org"_qs, orgId);
    CloseOnExit closer(q);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // ym counts months from year 0: for a start in March 2024 the base is 24290, so 24292
        // lands at index 2, May.
        const int index = q[u"ym"_qs].asInteger() - (start.year() * 12 + start.month() - 1);
        if (index >= 0 && index < 12)
            out[size_t(index)].ipras = q[u"n"_qs].asInteger();
    }
    return out;
}

}  // namespace korvel
