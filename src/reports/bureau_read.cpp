#include "reports/bureau_read.h"

#include "data/connection.h"
#include "data/query.h"
#include "lists/work_lists.h"
#include "records/event_types.h"
#include "records/ipra_marks.h"

#include <QHash>
#include <iterator>

namespace korvel {

namespace {

// The rule of «К отправке в бюро» on the results, for the document's day. A closed IPRA whose
// results are ready is reported too: it is out of the work list, but the bureau hears of a
// refusal of the IPRA as a whole as of any other result.
SqlCondition readyRule(const BureauSelection& s) {
    return s.toSend ? bureauToSendCondition() : bureauResultsReadyCondition();
}

// The IPRAs of the selection that are ready for the bureau, as the condition on kv_ipra_mo.
QString readySelection(const BureauSelection& s) {
    return u"kv_ipra_mo.prgdt between :from and :to and (:org = 0 or kv_ipra_mo.resp_mo_id = "
           ":org) and (:prg = 0 or kv_ipra_mo.id = :prg) and ("_qs +
           readyRule(s).sql + u")"_qs;
}

// The view read once: joined again to a list of its own ids, under the desks' policies the
// planner expects a few rows of that list and builds the view's join anew for each of them.
QString headsSql(const BureauSelection& s) {
    return u"select kv_ipra_mo.id, kv_ipra_mo.prgnum, kv_ipra_mo.prgdt, kv_ipra_mo.enddt, "
           "kv_ipra_mo.docnum, kv_ipra_mo.docdt, kv_ipra_mo.send_mo, kv_ipra_mo.lname, "
           "kv_ipra_mo.fname, kv_ipra_mo.sname, kv_ipra_mo.bdate, kv_ipra_mo.snils, "
           "coalesce(x.name, kv_ipra_mo.resp_mo) as resp, o.recover, o.compens, o.note, "
           "b.version from kv_ipra_mo join k_outcome o on o.prgid = kv_ipra_mo.id "
           "left join rhb_exc x on x.id = kv_ipra_mo.resp_mo_id left join k_bureau_sent b on "
           "b.prgid = kv_ipra_mo.id where "_qs +
           readySelection(s) + u" order by kv_ipra_mo.id"_qs;
}

// One row per accepted event of a prescribed group, or one for a group with none, of the
// batch's IPRAs (:ids, their ids as "1,2,3"), which the first statement found ready. The
// results are looked up by the ids too: else the planner reads them all for each batch.
const QString kGroupsSql =
    u"select g.prgid, g.typeid, g.pfrom, g.pto, r.done, rr.name as reason, r.dt, "
    "r.note, e.id as ev_id, coalesce(d.name, e.name) as ev_name, "
    "coalesce(xe.name, e.exname) as executor, e.dt as ev_dt "
    "from k_ipra_evnt g "
    "join k_group_result r on r.prgid = g.prgid and r.typeid = g.typeid and r.state = 3 "
    "left join k_result_reason rr on rr.id = r.reason_id "
    "left join k_evdt e on e.prgid = g.prgid and e.typeid = g.typeid and e.state = 3 "
    "left join rhb_dic d on d.id = e.dicid and e.dicid > 0 "
    "left join rhb_exc xe on xe.id = e.exid and e.exid > 0 "
    "where g.prgid = any (string_to_array(:ids, ',')::integer[]) and r.prgid = any "
    "(string_to_array(:ids, ',')::integer[]) and g.need "
    "order by g.prgid, array_position(array[2, 3, 4, 99], g.typeid), e.dt, e.id"_qs;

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
    q.setInteger(u"prg"_qs, s.prgId);
    readyRule(s).bind(q);
}

BureauDocument headOf(const Query& q) {
    BureauDocument d;
    d.prgId = q[u"id"_qs].asInteger();
    d.version = q[u"version"_qs].isNull() ? 0 : q[u"version"_qs].value().toLongLong();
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

size_t ReadBureauDocuments(Connection& connection, const BureauSelection& s,
                           const std::function<void(std::vector<BureauDocument>&)>& take,
                           int batchSize) {
    // One snapshot for every statement: a result returned meanwhile changes no batch's
    // document halfway (its IPRA found ready, its group then missing).
    Transaction snapshot(connection);
    connection.run(u"set transaction isolation level repeatable read, read only"_qs);
    QString signerName, signerPosition;
    {
        Query q(connection, u"adoqBureauSigner"_qs, kSignerSql);
        const CloseOnExit closer(q);
        q.open();
        q.first();
        signerName = textOf(q[u"signer_name"_qs]);
        signerPosition = textOf(q[u"signer_position"_qs]);
    }
    // The IPRAs at once (a narrow row each), their groups a batch at a time.
    Query heads(connection, u"adoqBureauIpras"_qs, headsSql(s));
    bindSelection(heads, s);
    const CloseOnExit closeHeads(heads);
    heads.open();
    heads.first();
    size_t count = 0;
    while (!heads.eof()) {
        std::vector<BureauDocument> docs;
        QHash<int, size_t> at;
        QStringList ids;
        for (; !heads.eof() && int(docs.size()) < batchSize; heads.next()) {
            at.insert(heads[u"id"_qs].asInteger(), docs.size());
            docs.push_back(headOf(heads));
            BureauDocument& d = docs.back();
            d.signerName = signerName;
            d.signerPosition = signerPosition;
            d.date = dateOfDay(s.today);
            ids << QString::number(d.prgId);
        }
        Query q(connection, u"adoqBureauGroups"_qs, kGroupsSql);
        q.setText(u"ids"_qs, ids.join(u','));
        const CloseOnExit closer(q);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            std::vector<BureauGroup>& groups = docs[at.value(q[u"prgid"_qs].asInteger())].groups;
            const int type = q[u"typeid"_qs].asInteger();
            if (groups.empty() || groups.back().typeId != type)
                groups.push_back(groupOf(q));
            if (!q[u"ev_id"_qs].isNull())
                groups.back().events.push_back(
                    {textOf(q[u"ev_name"_qs]), textOf(q[u"executor"_qs]), dateOf(q[u"ev_dt"_qs])});
        }
        q.close();
        count += docs.size();
        take(docs);
    }
    heads.close();
    snapshot.commit();
    return count;
}

BureauSelection BureauSelectionOfIpra(int prgId, Day today) {
    BureauSelection s;
    s.from = QDate(1800, 1, 1);  // before any IPRA
    s.to = QDate(9999, 12, 31);
    s.today = today;
    s.prgId = prgId;
    return s;
}

std::vector<BureauDocument> ReadBureauDocuments(Connection& connection, const BureauSelection& s) {
    std::vector<BureauDocument> all;
    ReadBureauDocuments(connection, s, [&all](std::vector<BureauDocument>& batch) {
        std::move(batch.begin(), batch.end(), std::back_inserter(all));
    });
    return all;
}

}  // namespace korvel
