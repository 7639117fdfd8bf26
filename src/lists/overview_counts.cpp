/*
 * Builds one grouped SELECT over the kept IPRA rows and turns its result into one OverviewRow per
 * organisation. The column table drives both ends: readOverview walks it to write a count per
 * column, then again for each fetched row to read the counts back by the same sqlName. Conditions
 * come from workListCondition or inWorkCondition, and their parameters are bound after the text is
 * set and before the query opens.
 */
#include "lists/overview_counts.h"

#include "data/query.h"

namespace korvel {

const std::array<OverviewColumnInfo, kOverviewColumnCount>& overviewColumns() {
    static const std::array<OverviewColumnInfo, kOverviewColumnCount> columns{{
        {OverviewColumn::Ipras, u"ИПРА"_qs, u"ipras"_qs, std::nullopt},
        {OverviewColumn::NotStarted, u"Не начато"_qs, u"not_started"_qs, WorkList::NotStarted},
        {OverviewColumn::InWork, u"В работе"_qs, u"in_work"_qs, std::nullopt},
        {OverviewColumn::AwaitingReview, u"Ожидает проверки"_qs, u"awaiting"_qs,
         WorkList::AwaitingReview},
        {OverviewColumn::Returned, u"Возвращено"_qs, u"returned"_qs, WorkList::Returned},
        {OverviewColumn::Expiring, u"Срок истекает"_qs, u"expiring"_qs, WorkList::Expiring},
        {OverviewColumn::Overdue, u"Просрочено"_qs, u"overdue"_qs, WorkList::Overdue},
    }};
    return columns;
}

QString undistributedName() {
    return u"Не распределены"_qs;
}

// The columns are qualified, so this fits only a statement whose row goes by the name kv_ipra_mo.
SqlCondition inWorkCondition() {
    return {u"kv_ipra_mo.events > 0 and kv_ipra_mo.state = 1"_qs, {}};
}

std::vector<OverviewRow> readOverview(Query& q, Day today, int alertPeriod) {
    // The work lists' own conditions name the row kv_ipra_mo: the kept row goes by that name
    // here, so that the rule of each list is written once.
    QList<SqlCondition> used;
    QString counts;
    for (const OverviewColumnInfo& c : overviewColumns()) {
        SqlCondition where;
        if (c.list)
            where = workListCondition(*c.list, today, alertPeriod);
        else if (c.column == OverviewColumn::InWork)
            where = inWorkCondition();
        // Returned gives ", count(*) filter (where kv_ipra_mo.state = 2) as returned"; Ipras has
        // no condition and counts the whole group.
        counts +=
            where.isEmpty() ? u", count(*)"_qs : u", count(*) filter (where "_qs + where.sql + u')';
        counts += u" as "_qs + c.sqlName;
        used << where;
    }
    // The left join keeps an organisation that rhb_exc lacks, and false sorts before true, so the
    // null org_id comes first.
    const QString text =
        u"select t.*, e.name as org_name, e.scode as org_short from (select kv_ipra_mo.resp_mo_id as org_id"_qs +
        counts + u" from ("_qs + keptIpraRowsSql() +
        u") kv_ipra_mo group by kv_ipra_mo.resp_mo_id) t left join rhb_exc e "
        "on e.id = t.org_id order by t.org_id is not null, e.name, t.org_id"_qs;
    if (q.sql() != text)
        q.setSql(text);
    // Expiring and Overdue both carry wl_today; the second bind repeats the same day.
    for (const SqlCondition& c : used)
        c.bind(q);
    const CloseOnExit closer(q);
    q.close();
    q.open();
    std::vector<OverviewRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        OverviewRow r;
        const Field org = q[u"org_id"_qs];
        if (!org.isNull())
            r.orgId = org.asInteger();
        const Field name = q[u"org_name"_qs];
        // An id 17 without a name in rhb_exc shows as «Организация № 17».
        r.name = !r.orgId        ? undistributedName()
                 : name.isNull() ? u"Организация № %1"_qs.arg(*r.orgId)
                                 : name.asString().trimmed();
        const Field shortName = q[u"org_short"_qs];
        if (r.orgId && !shortName.isNull())
            r.shortName = shortName.asString().trimmed();
        for (const OverviewColumnInfo& c : overviewColumns())
            r.n[size_t(c.column)] = q[c.sqlName].asInteger();
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace korvel
