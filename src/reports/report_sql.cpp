#include "reports/report_sql.h"

#include "lists/bureau_marks.h"
#include "lists/work_lists.h"

namespace korvel {

namespace {

// The IPRAs of the period and organisation. The condition is one of two fixed texts; no
// value from outside reaches the SQL text, only the parameters.
QString periodIpras(PeriodBasis basis) {
    const QString when = basis == PeriodBasis::Issued ? u"p.prgdt"_qs : u"m.enddt"_qs;
    return uR"(ipra AS (
    SELECT p.id, m.resp_mo_id, m.enddt
    FROM prg p
    LEFT JOIN k_ipra_mo m ON m.prgid = p.id
    WHERE %1 BETWEEN :from AND :to
      AND (:org = 0 OR m.resp_mo_id = :org)
))"_qs.arg(when);
}

// The recorded events of those IPRAs, counted per IPRA and group by their states.
const QString kEventCounts =
    uR"(ev AS (
    SELECT e.prgid, e.typeid, count(*) AS n,
           count(*) FILTER (WHERE e.state = 2) AS sent,
           count(*) FILTER (WHERE e.state = 1) AS returned,
           count(*) FILTER (WHERE e.state = 3) AS accepted
    FROM k_evdt e
    JOIN ipra ON ipra.id = e.prgid
    GROUP BY e.prgid, e.typeid
))"_qs;

// A group of an IPRA is done when it has events and every one of them is accepted.
const QString kGroupOpen = u"NOT coalesce(ev.n > 0 AND ev.accepted = ev.n, false)"_qs;

// The deadlines are the server's functions of the one rule (records/ipra_marks.h), taken
// from the IPRA's state; a group of it is listed while it is not done.
QString deadlineOf(const QString& state, const QString& endDate) {
    return u"(korvel_overdue(%1, %2, :today) OR korvel_ending_soon(%1, %2, :today, :alert_period))"_qs
        .arg(state, endDate);
}

}  // namespace

QString SummarySql(PeriodBasis basis) {
    // The figures of each IPRA and group are kept in k_ipra_tally as they change, so the
    // summary is one pass over it into a few rows (organisation and group, typeid 0 for the
    // organisation's IPRAs as a whole); the totals are sums of those few rows. The period
    // condition is one of two fixed texts. Where the IPRA's report to the bureau stands is
    // counted by the work lists' own rules (an IPRA's on each of its group rows).
    const QString when = basis == PeriodBasis::Issued ? u"t.prgdt"_qs : u"t.enddt"_qs;
    return uR"(WITH counted AS (
    SELECT t.resp_mo_id, t.typeid, count(*) AS ipras, count(*) FILTER (WHERE t.n > 0) AS with_events,
           sum(t.sent) AS sent, sum(t.returned) AS returned, sum(t.accepted) AS accepted,
           count(*) FILTER (WHERE korvel_overdue(
               korvel_ipra_state(t.n, t.returned, t.sent, t.accepted, t.closed), t.enddt,
               :today)) AS overdue,
           count(*) FILTER (WHERE %2) AS to_send,
           count(*) FILTER (WHERE %3) AS bureau_sent,
           count(*) FILTER (WHERE %4) AS report_late
    FROM (SELECT k.*, k.prgid AS id,
                 EXISTS (SELECT 1 FROM k_ipra_close c WHERE c.prgid = k.prgid) AS closed
          FROM k_ipra_tally k) t
    WHERE %1 BETWEEN :from AND :to
      AND (:org = 0 OR t.resp_mo_id = :org)
      AND (:grp = 0 OR t.typeid = :grp)
    GROUP BY t.resp_mo_id, t.typeid
),
figures AS (
    SELECT resp_mo_id, typeid, 0 AS all_orgs, 0 AS all_groups, ipras, with_events, sent,
           returned, accepted, overdue, to_send, bureau_sent, report_late
    FROM counted
    WHERE typeid <> 0
    UNION ALL
    SELECT NULL, typeid, 1, 0, sum(ipras), sum(with_events), sum(sent), sum(returned),
           sum(accepted), sum(overdue), sum(to_send), sum(bureau_sent), sum(report_late)
    FROM counted
    WHERE typeid <> 0
    GROUP BY typeid
    UNION ALL
    SELECT resp_mo_id, NULL, 0, 1, ipras, with_events, sent, returned, accepted, overdue,
           to_send, bureau_sent, report_late
    FROM counted
    WHERE typeid = 0
    UNION ALL
    SELECT NULL, NULL, 1, 1, coalesce(sum(ipras), 0), coalesce(sum(with_events), 0),
           coalesce(sum(sent), 0), coalesce(sum(returned), 0), coalesce(sum(accepted), 0),
           coalesce(sum(overdue), 0), coalesce(sum(to_send), 0), coalesce(sum(bureau_sent), 0),
           coalesce(sum(report_late), 0)
    FROM counted
    WHERE typeid = 0
    HAVING :grp = 0
)
SELECT f.resp_mo_id, x.name AS org_name, f.typeid, f.all_orgs, f.all_groups,
       CAST(f.ipras AS integer) AS ipras, CAST(f.with_events AS integer) AS with_events,
       CAST(f.sent AS integer) AS sent, CAST(f.returned AS integer) AS returned,
       CAST(f.accepted AS integer) AS accepted, CAST(f.overdue AS integer) AS overdue,
       CAST(f.to_send AS integer) AS to_send, CAST(f.bureau_sent AS integer) AS bureau_sent,
       CAST(f.report_late AS integer) AS report_late
FROM figures f
LEFT JOIN rhb_exc x ON x.id = f.resp_mo_id
ORDER BY f.all_orgs, x.name, f.resp_mo_id, f.all_groups, f.typeid)"_qs.arg(
        when, workListRuleSql(WorkList::ReadyForBureau, u"t"_qs, u":today"_qs),
        bureauSentSql(u"t"_qs), workListRuleSql(WorkList::ReportLate, u"t"_qs, u":today"_qs));
}

QString OverdueSql(PeriodBasis basis) {
    // The list takes the state as kv_ipra_mo gives it, and overdue and "due soon" as the
    // lists and the row colours have them.
    return uR"(WITH %1,
%2
SELECT concat_ws(' ', v.lname, v.fname, v.sname) AS person, v.snils, v.prgnum, v.enddt,
       coalesce(x.name, v.resp_mo) AS resp, g.typeid, v.state,
       CASE WHEN korvel_overdue(v.state, v.enddt, :today) THEN 1 ELSE 0 END AS is_overdue
FROM ipra i
JOIN kv_ipra_mo v ON v.id = i.id
JOIN k_ipra_evnt g ON g.prgid = i.id
LEFT JOIN ev ON ev.prgid = g.prgid AND ev.typeid = g.typeid
LEFT JOIN rhb_exc x ON x.id = v.resp_mo_id
WHERE (:grp = 0 OR g.typeid = :grp)
  AND %3 AND %4
ORDER BY v.enddt, person, v.prgnum, array_position(ARRAY[2, 3, 4, 99], g.typeid))"_qs.arg(
        periodIpras(basis), kEventCounts, deadlineOf(u"v.state"_qs, u"v.enddt"_qs), kGroupOpen);
}

QString ResultsSql(PeriodBasis basis) {
    // A result from the list is named as the list names it; a typed one by its own text.
    return uR"(WITH %1,
events AS (
    SELECT e.typeid, e.state, r.id AS res_order,
           coalesce(r.name, nullif(btrim(e.resdesc), ''), 'Не указан') AS result
    FROM k_evdt e
    JOIN ipra i ON i.id = e.prgid
    LEFT JOIN rhb_res r ON r.id = e.resid AND e.resid > 0
    WHERE :grp = 0 OR e.typeid = :grp
)
SELECT typeid, result, GROUPING(typeid) AS all_groups, GROUPING(result) AS all_results,
       CAST(count(*) AS integer) AS total,
       CAST(count(*) FILTER (WHERE state = 3) AS integer) AS accepted,
       CAST(count(*) FILTER (WHERE state = 2) AS integer) AS sent,
       CAST(count(*) FILTER (WHERE state = 1) AS integer) AS returned,
       CAST(count(*) FILTER (WHERE state IS DISTINCT FROM 1 AND state IS DISTINCT FROM 2
                               AND state IS DISTINCT FROM 3) AS integer) AS recording
FROM events
GROUP BY GROUPING SETS ((typeid, result), (typeid), ())
ORDER BY GROUPING(typeid), array_position(ARRAY[2, 3, 4, 99], typeid), typeid,
         GROUPING(result), min(res_order) NULLS LAST, result)"_qs.arg(periodIpras(basis));
}

QString SheetSql() {
    return uR"(SELECT v.id, v.lname, v.fname, v.sname, v.bdate, v.snils, v.prgnum, v.prgdt,
       v.docnum, v.docdt, v.enddt, coalesce(x.name, v.resp_mo) AS resp, v.state,
       g.typeid, g.pfrom, g.pto,
       e.id AS ev_id, coalesce(d.name, e.name) AS ev_name,
       coalesce(xe.name, e.exname) AS executor, coalesce(r.shname, e.resdesc) AS result,
       e.dt AS done, e.state AS ev_state
FROM kv_ipra_mo v
LEFT JOIN rhb_exc x ON x.id = v.resp_mo_id
LEFT JOIN k_ipra_evnt g ON g.prgid = v.id
LEFT JOIN k_evdt e ON e.prgid = g.prgid AND e.typeid = g.typeid
LEFT JOIN rhb_dic d ON d.id = e.dicid AND e.dicid > 0
LEFT JOIN rhb_exc xe ON xe.id = e.exid AND e.exid > 0
LEFT JOIN rhb_res r ON r.id = e.resid AND e.resid > 0
WHERE v.id = :prgid AND (:org = 0 OR v.resp_mo_id = :org)
ORDER BY array_position(ARRAY[2, 3, 4, 99], g.typeid), e.id)"_qs;
}

QString StatesChartSql(PeriodBasis basis) {
    return uR"(WITH %1
SELECT v.resp_mo_id, x.name AS org_name, x.scode AS org_short, v.state,
       CAST(count(*) AS integer) AS n
FROM ipra i
JOIN kv_ipra_mo v ON v.id = i.id
LEFT JOIN rhb_exc x ON x.id = v.resp_mo_id
GROUP BY v.resp_mo_id, x.name, x.scode, v.state
ORDER BY x.name NULLS LAST, v.resp_mo_id, v.state)"_qs.arg(periodIpras(basis));
}

QString MonthsChartSql() {
    return uR"(SELECT CAST(extract(year FROM m.enddt) * 12 + extract(month FROM m.enddt) - 1
            AS integer) AS ym,
       CAST(count(*) AS integer) AS n
FROM k_ipra_mo m
WHERE m.enddt >= :from AND m.enddt < :after AND NOT korvel_no_end(m.enddt)
  AND (:org = 0 OR m.resp_mo_id = :org)
GROUP BY 1)"_qs;
}

}  // namespace korvel
