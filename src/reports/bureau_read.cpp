#include "reports/bureau_read.h"

#include "data/query.h"
#include "lists/work_lists.h"
#include "records/event_types.h"
#include "records/ipra_marks.h"

#include <QHash>

namespace korvel {

namespace {

// The work list's own rule of «К отправке в бюро», for the document's day.
SqlCondition readyRule(Day today) {
    return workListCondition(WorkList::ReadyForBureau, today, 0);
}

// The IPRAs of the selection that are ready for the bureau.
QString readyIpras() {
    return u"with ready as (select kv_ipra_mo.id from kv_ipra_mo where prgdt between :from "
           "and :to and (:org = 0 or resp_mo_id = :org) and ("_qs +
           readyRule(0).sql + u")) "_qs;
}

QString headsSql() {
    return readyIpras() +
           u"select v.id, v.prgnum, v.prgdt, v.enddt, v.docnum, v.docdt, v.send_mo, v.lname, "
           "v.fname, v.sname, v.bdate, v.snils, coalesce(x.name, v.resp_mo) as resp, "
           "o.recover, o.compens, o.note from ready join kv_ipra_mo v on v.id = ready.id "
           "join k_outcome o on o.prgid = v.id left join rhb_exc x on x.id = v.resp_mo_id "
           "order by v.id"_qs;
}

// One row per accepted event of a prescribed group, or one for a group with none.
QString groupsSql() {
    return readyIpras() +
           u"select g.prgid, g.typeid, g.pfrom, g.pto, r.done, rr.name as reason, r.dt, "
           "r.note, e.id as ev_id, coalesce(d.name, e.name) as ev_name, "
           "coalesce(xe.name, e.exname) as executor, e.dt as ev_dt "
           "from ready join k_ipra_evnt g on g.prgid = ready.id and g.need "
           "join k_group_result r on r.prgid = g.prgid and r.typeid = g.typeid "
           "left join k_result_reason rr on rr.id = r.reason_id "
           "left join k_evdt e on e.prgid = g.prgid and e.typeid = g.typeid and e.state = 3 "
           "left join rhb_dic d on d.id = e.dicid and e.dicid > 0 "
           "left join rhb_exc xe on xe.id = e.exid and e.exid > 0 "
           "order by g.prgid, array_position(array[2, 3, 4, 99], g.typeid), e.dt, e.id"_qs;
}

const QString kSignerSql =
    u"select max(val) filter (where name = 'BureauSignerName') as signer_name, "
    "max(val) filter (where name = 'BureauSignerPosition') as signer_position from k_vars"_qs;

QDate dateOf(const Field& f) {
    if (f.isNull())
        return {};
    const Day d = f.asDay();
    return IsNoEndDate(d) ? QDate() : dateOfDay(d);
}

// A control character (other than tab and line breaks) in an imported text is no character
// any of the formats can carry (XML, the register's XML inside, the printed page): dropped
// here, once for all of them.
QString textOf(const Field& f) {
    if (f.isNull())
        return {};
    QString value = f.asString().trimmed();
    value.removeIf(
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return value;
}

void bindSelection(Query& q, const BureauSelection& s) {
    q.setDate(u"from"_qs, s.from);
    q.setDate(u"to"_qs, s.to);
    q.setInteger(u"org"_qs, s.orgId);
    readyRule(s.today).bind(q);
}

BureauDocument headOf(const Query& q) {
    BureauDocument d;
    d.prgId = q[u"id"_qs].asInteger();
    d.number = textOf(q[u"prgnum"_qs]);
    d.issued = dateOf(q[u"prgdt"_qs]);
    d.ends = dateOf(q[u"enddt"_qs]);
    d.endless = !q[u"enddt"_qs].isNull() && q[u"enddt"_qs].asDay() == kEndless;
    d.protocolNumber = textOf(q[u"docnum"_qs]);
    d.protocolDate = dateOf(q[u"docdt"_qs]);
    d.sender = textOf(q[u"send_mo"_qs]);
    d.person = {textOf(q[u"lname"_qs]), textOf(q[u"fname"_qs]), textOf(q[u"sname"_qs]),
                dateOf(q[u"bdate"_qs]), textOf(q[u"snils"_qs])};
    d.organisation = textOf(q[u"resp"_qs]);
    d.recover = textOf(q[u"recover"_qs]);
    d.compens = textOf(q[u"compens"_qs]);
    d.outcomeNote = textOf(q[u"note"_qs]);
    return d;
}

BureauGroup groupOf(const Query& q) {
    BureauGroup g;
    g.typeId = q[u"typeid"_qs].asInteger();
    g.caption = TypeCaption(PageOfType(g.typeId));
    g.from = dateOf(q[u"pfrom"_qs]);
    g.to = dateOf(q[u"pto"_qs]);
    g.done = q[u"done"_qs].asBoolean();
    g.reason = textOf(q[u"reason"_qs]);
    g.resultDate = dateOf(q[u"dt"_qs]);
    g.resultNote = textOf(q[u"note"_qs]);
    return g;
}

}  // namespace

std::vector<BureauDocument> ReadBureauDocuments(Connection& connection, const BureauSelection& s) {
    std::vector<BureauDocument> docs;
    QHash<int, size_t> at;
    {
        Query q(connection, u"adoqBureauIpras"_qs, headsSql());
        bindSelection(q, s);
        const CloseOnExit closer(q);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            at.insert(q[u"id"_qs].asInteger(), docs.size());
            docs.push_back(headOf(q));
        }
    }
    if (docs.empty())
        return docs;
    {
        Query q(connection, u"adoqBureauGroups"_qs, groupsSql());
        bindSelection(q, s);
        const CloseOnExit closer(q);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const auto it = at.constFind(q[u"prgid"_qs].asInteger());
            if (it == at.constEnd())
                continue;  // became ready between the two statements
            std::vector<BureauGroup>& groups = docs[*it].groups;
            const int type = q[u"typeid"_qs].asInteger();
            if (groups.empty() || groups.back().typeId != type)
                groups.push_back(groupOf(q));
            if (!q[u"ev_id"_qs].isNull())
                groups.back().events.push_back(
                    {textOf(q[u"ev_name"_qs]), textOf(q[u"executor"_qs]), dateOf(q[u"ev_dt"_qs])});
        }
    }
    Query q(connection, u"adoqBureauSigner"_qs, kSignerSql);
    const CloseOnExit closer(q);
    q.open();
    q.first();
    for (BureauDocument& d : docs) {
        d.signerName = textOf(q[u"signer_name"_qs]);
        d.signerPosition = textOf(q[u"signer_position"_qs]);
        d.date = dateOfDay(s.today);
    }
    return docs;
}

}  // namespace korvel
