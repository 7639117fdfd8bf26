#include "lists/ipra_list_sql.h"

#include "data/query.h"
#include "lists/bureau_marks.h"
#include "lists/ipra_search.h"
#include "lists/person_ipras.h"
#include "records/deadline_alert.h"
#include "records/ipra_states.h"

#include <algorithm>

namespace korvel {

void IpraListSql::setOwn(SqlCondition own, QString order) {
    own_ = std::move(own);
    order_ = std::move(order);
}

void IpraListSql::setSearch(const QString& text) {
    search_ = text.trimmed();
}

void IpraListSql::setNarrowing(SqlCondition narrowing) {
    narrowing_ = std::move(narrowing);
}

void IpraListSql::setSort(const ListOrder& order) {
    if (sortableFields().contains(order.field))
        sort_ = order;
}

SqlCondition IpraListSql::search() const {
    return ipraSearchCondition(search_);
}

SqlCondition IpraListSql::where() const {
    return allOf({own_, ipraSearchCondition(search_), narrowing_});
}

namespace {

// The state in words, the same words the reports print; an open IPRA nobody is responsible
// for yet says so instead.
QString stateTextSql() {
    QString c = u"case when state = %1 then '%2' when resp_mo_id is null then '%3'"_qs.arg(
        QString::number(kClosedState), IpraStateName(kClosedState),
        ipraMarkInfo(IpraMark::Undistributed).name);
    for (int s = 1; s <= 4; ++s)
        c += u" when state = %1 then '%2'"_qs.arg(s).arg(IpraStateName(s));
    return c + u" end"_qs;
}

// Where the IPRA's report to the bureau stands, in words (bureau_text), and the version of
// the report the list shows (bureau_version), which a sent mark names.
QString bureauColumnsSql() {
    QString c = u"case "_qs + bureauMarkSql(u"kv_ipra_mo"_qs, u":mark_today"_qs);
    for (const BureauMark m :
         {BureauMark::Sent, BureauMark::ChangedAfterSending, BureauMark::Late, BureauMark::ToSend})
        c += u" when %1 then '%2'"_qs.arg(int(m)).arg(BureauMarkName(m));
    // The version only where there is one (an IPRA with an outcome), found by the set first.
    return c +
           u" end as bureau_text, case when kv_ipra_mo.id in (select prgid from "
           "k_bureau_sent) then (select b.version from k_bureau_sent b where b.prgid = "
           "kv_ipra_mo.id) end as bureau_version"_qs;
}

struct OrderKey {
    QString field;
    bool descending = false;
};

// The keys of an ORDER BY list of plain columns ("prgdt desc, id"); none when it holds
// anything else.
QList<OrderKey> plainKeys(const QString& order) {
    QList<OrderKey> keys;
    for (const QString& item : order.split(u',')) {
        const QStringList words = item.simplified().toLower().split(u' ');
        if (words.size() > 2 ||
            (words.size() == 2 && words[1] != u"asc"_qs && words[1] != u"desc"_qs))
            return {};
        keys.append({words[0], words.size() == 2 && words[1] == u"desc"_qs});
    }
    return keys;
}

// The columns of kv_ipra_mo that are prg's own: the search finds its IPRAs in prg and
// can sort them by these before anything is joined to them.
bool isIpraColumn(const QString& field) {
    static const QStringList columns{
        u"id"_qs,    u"prgnum"_qs, u"prgdt"_qs, u"lname"_qs, u"fname"_qs, u"sname"_qs, u"bdate"_qs,
        u"snils"_qs, u"docnum"_qs, u"docdt"_qs, u"dt"_qs,    u"udt"_qs,   u"mseid"_qs};
    return columns.contains(field);
}

}  // namespace

QString IpraListSql::sql() const {
    const QString columns = u"to_char(enddt,'DD.MM.YYYY') as strenddt, "_qs + stateTextSql() +
                            u" as state_text, "_qs + newerIpraMarkSql(u"kv_ipra_mo"_qs) +
                            u" as newer_ipra"_qs +
                            (bureau_ ? u", "_qs + bureauColumnsSql() : QString());
    // A search finds its IPRAs first and sorts them, and each row read is joined to its
    // organisation and totals as it is read: the first screen then waits for what the
    // search finds, not for all of it to be joined (or for the list to be walked in its
    // order until enough rows match, which a search of a few thousand rows found late
    // in that order made slow). Only where the order is by prg's own columns.
    QList<OrderKey> keys =
        sort_.field.isEmpty() ? plainKeys(order_)
                              : QList<OrderKey>{{sort_.field, sort_.descending}, {u"id"_qs, false}};
    const SqlCondition search = ipraSearchCondition(search_);
    const bool foundFirst = !search.isEmpty() && !keys.isEmpty() &&
                            std::all_of(keys.begin(), keys.end(),
                                        [](const OrderKey& k) { return isIpraColumn(k.field); });
    if (foundFirst) {
        if (keys.last().field != u"id"_qs)
            keys.append({u"id"_qs, false});
        QStringList found{u"id as found_id"_qs}, inner, outer;
        for (int i = 0; i < keys.size(); ++i) {
            const QString& field = keys[i].field;
            const QString direction = keys[i].descending ? u" desc"_qs : QString();
            const QString name = field == u"id"_qs ? u"found_id"_qs : u"found_key%1"_qs.arg(i + 1);
            if (field != u"id"_qs)
                found << field + u" as "_qs + name;
            inner << field + direction;
            outer << u"found."_qs + name + direction;
        }
        QString text = u"select kv_ipra_mo.*, "_qs + columns + u" from (select "_qs +
                       found.join(u", "_qs) + u" from kv_ipra_mo where "_qs + search.sql +
                       u" order by "_qs + inner.join(u", "_qs) +
                       u") found join kv_ipra_mo on kv_ipra_mo.id = found.found_id"_qs;
        const SqlCondition rest = allOf({own_, narrowing_});
        if (!rest.isEmpty())
            text += u" where "_qs + rest.sql;
        return text + u" order by "_qs + outer.join(u", "_qs);
    }

    const SqlCondition w = where();
    QString text = u"select *, "_qs + columns + u" from kv_ipra_mo"_qs;
    if (!w.isEmpty())
        text += u" where "_qs + w.sql;
    // The id breaks ties, so that equal keys keep one order from read to read (and the rest
    // of a long list, read by a cursor of its own, continues its first rows exactly).
    if (!sort_.field.isEmpty())
        text += u" order by "_qs + sort_.field + (sort_.descending ? u" desc"_qs : QString()) +
                u", id"_qs;
    else if (!order_.isEmpty())
        text += u" order by "_qs + order_ +
                (keys.isEmpty() || keys.last().field != u"id"_qs ? u", id"_qs : QString());
    return text;
}

void IpraListSql::applyTo(Query& q) const {
    const QString text = sql();
    if (q.sql() != text)
        q.setSql(text);
    where().bind(q);
    if (bureau_)
        q.setDay(u"mark_today"_qs, Today());
}

const QStringList& IpraListSql::sortableFields() {
    static const QStringList fields{u"prgnum"_qs, u"prgdt"_qs,      u"lname"_qs,      u"fname"_qs,
                                    u"sname"_qs,  u"bdate"_qs,      u"snils"_qs,      u"docnum"_qs,
                                    u"docdt"_qs,  u"dt"_qs,         u"udt"_qs,        u"enddt"_qs,
                                    u"state"_qs,  u"resp_mo"_qs,    u"ch_send_mo"_qs, u"send_mo"_qs,
                                    u"mseid"_qs,  u"state_text"_qs, u"newer_ipra"_qs};
    return fields;
}

}  // namespace korvel
