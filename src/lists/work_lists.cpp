#include "lists/work_lists.h"

#include "data/query.h"

namespace korvel {

namespace {

// The report to the bureau is due korvel_report_days() before the end; an IPRA without end
// (0001-01-01) or without an end date has no such day. Late while it was never marked as
// sent (kv_bureau_sent, db/schema.sql): a report sent and changed afterwards is to be sent
// again, but it was not late.
QString reportLateRule(const QString& row, const QString& today) {
    return u"(coalesce(%1.enddt > date '0001-01-01' and %1.enddt - (select korvel_report_days()) "
           "< %2, false) and not %1.id in (select prgid from kv_bureau_sent))"_qs.arg(row, today);
}

// The results are ready for the bureau: the outcome accepted and every group the IPRA
// prescribes with an accepted result.
QString resultsReadySql(const QString& row) {
    return u"%1.id in (select prgid from kv_bureau_complete)"_qs.arg(row);
}

// Parameters :wl_today and :wl_period, the alert period in whole months; `row` names the
// kv_ipra_mo row. The deadlines are the server's functions of the one rule
// (records/ipra_marks.h).
QString conditionSql(WorkList list, const QString& row) {
    switch (list) {
        case WorkList::Expiring:
            return u"korvel_ending_soon(%1.state, %1.enddt, :wl_today, :wl_period)"_qs.arg(row);
        case WorkList::Overdue:
            return u"korvel_overdue(%1.state, %1.enddt, :wl_today)"_qs.arg(row);
        case WorkList::Returned:
            return u"%1.state = 2"_qs.arg(row);
        // Closed IPRAs (state 5) are in none but «К отправке в бюро»: the deadlines' functions
        // and "state = 2" leave them out by their state, the others say so. A refused IPRA's
        // report is still owed to the bureau (the refusal is its result), so the list of what
        // is to send keeps it until it is marked as sent.
        case WorkList::NotStarted:
            return u"%1.events = 0 and not %1.closed"_qs.arg(row);
        case WorkList::AwaitingReview:
            return u"%1.events_sent > 0 and not %1.closed"_qs.arg(row);
        case WorkList::ReadyForBureau:
            return u"%1.id in (select prgid from kv_bureau_ready)"_qs.arg(row);
        case WorkList::ReportLate:
            return u"not %1.closed and "_qs.arg(row) + reportLateRule(row, u":wl_today"_qs);
    }
    return {};
}

}  // namespace

QString workListRuleSql(WorkList list, const QString& row, const QString& today) {
    if (list == WorkList::ReportLate)
        return u"not %1.closed and "_qs.arg(row) + reportLateRule(row, today);
    return conditionSql(list, row);
}

namespace {

QList<std::pair<QString, QVariant>> periodParams(Day today, int alertPeriod) {
    return {{u"wl_today"_qs, dateOfDay(today)}, {u"wl_period"_qs, alertPeriod}};
}

}  // namespace

const std::array<WorkListInfo, kWorkListCount>& workLists() {
    static const std::array<WorkListInfo, kWorkListCount> lists{{
        {WorkList::Expiring, u"Срок истекает"_qs, u"expiring"_qs},
        {WorkList::Overdue, u"Просрочено"_qs, u"overdue"_qs},
        {WorkList::Returned, u"Возвращено"_qs, u"returned"_qs},
        {WorkList::NotStarted, u"Не начато"_qs, u"not_started"_qs},
        {WorkList::AwaitingReview, u"Ожидает проверки"_qs, u"awaiting"_qs},
        {WorkList::ReadyForBureau, u"К отправке в бюро"_qs, u"bureau_ready"_qs},
        {WorkList::ReportLate, u"Просрочена отправка"_qs, u"report_late"_qs},
    }};
    return lists;
}

SqlCondition workListCondition(WorkList list, Day today, int alertPeriod) {
    SqlCondition c{conditionSql(list, u"kv_ipra_mo"_qs), {}};
    if (list == WorkList::Expiring)
        c.params = periodParams(today, alertPeriod);
    else if (list == WorkList::Overdue || list == WorkList::ReportLate)
        c.params = {periodParams(today, alertPeriod).first()};
    return c;
}

QString keptIpraRowsSql() {
    return u"select prgid as id, enddt, resp_mo_id, state, events, sent as events_sent, closed "
           "from k_ipra_events"_qs;
}

SqlCondition bureauResultsReadyCondition() {
    return {resultsReadySql(u"kv_ipra_mo"_qs), {}};
}

SqlCondition bureauToSendCondition() {
    return {conditionSql(WorkList::ReadyForBureau, u"kv_ipra_mo"_qs), {}};
}

SqlCondition reviewerOwnCondition() {
    return {
        u"state in (2,3,4) or id in (select prgid from k_group_result where state in (2, "
        "3)) or id in (select prgid from k_outcome where state in (2, 3))"_qs,
        {}};
}

SqlCondition responsibleOrgCondition(int orgId) {
    return {u"resp_mo_id = :wl_org"_qs, {{u"wl_org"_qs, orgId}}};
}

QString workListCountsSql(const SqlCondition& where, const SqlCondition& search) {
    // One narrow row per IPRA with the columns of kv_ipra_mo the lists count: one pass over
    // it, where the view would join three tables for every IPRA.
    QString text = u"select "_qs;
    for (const WorkListInfo& w : workLists()) {
        if (w.list != workLists().front().list)
            text += u", "_qs;
        text += u"count(*) filter (where "_qs + conditionSql(w.list, u"kept"_qs) + u") as "_qs +
                w.column;
    }
    text += u" from ("_qs + keptIpraRowsSql() + u") kept"_qs;
    QStringList conditions;
    if (!where.isEmpty())
        conditions << u"("_qs + where.sql + u")"_qs;
    if (!search.isEmpty())
        conditions << u"kept.id in (select id from kv_ipra_mo where "_qs + search.sql + u")"_qs;
    if (!conditions.isEmpty())
        text += u" where "_qs + conditions.join(u" and "_qs);
    return text;
}

WorkListCounts readWorkListCounts(Query& q, const SqlCondition& where, Day today, int alertPeriod,
                                  const SqlCondition& search) {
    const QString text = workListCountsSql(where, search);
    if (q.sql() != text)
        q.setSql(text);
    where.bind(q);
    search.bind(q);
    SqlCondition{{}, periodParams(today, alertPeriod)}.bind(q);
    const CloseOnExit closer(q);
    q.close();
    q.open();
    WorkListCounts c;
    for (const WorkListInfo& w : workLists())
        c.n[size_t(w.list)] = q[w.column].asInteger();
    return c;
}

}  // namespace korvel
