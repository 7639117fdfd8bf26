#include "lists/ipra_list_sql.h"

#include "data/query.h"
#include "lists/ipra_search.h"
#include "lists/person_ipras.h"
#include "reports/state_names.h"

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

SqlCondition IpraListSql::where() const {
    return allOf({own_, ipraSearchCondition(search_), narrowing_});
}

SqlCondition IpraListSql::whereWithoutNarrowing() const {
    return allOf({own_, ipraSearchCondition(search_)});
}

namespace {

// The state in words, the same words the reports print.
QString stateTextSql() {
    QString c = u"case state"_qs;
    for (int s = 1; s <= 4; ++s)
        c += u" when %1 then '%2'"_qs.arg(s).arg(IpraStateName(s));
    return c + u" end"_qs;
}

}  // namespace

QString IpraListSql::sql() const {
    const SqlCondition w = where();
    QString text = u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt, "_qs + stateTextSql() +
                   u" as state_text, "_qs + newerIpraMarkSql(u"kv_ipra_mo"_qs) +
                   u" as newer_ipra from kv_ipra_mo"_qs;
    if (!w.isEmpty())
        text += u" where "_qs + w.sql;
    // The id breaks ties, so that equal keys keep one order from read to read.
    if (!sort_.field.isEmpty())
        text += u" order by "_qs + sort_.field + (sort_.descending ? u" desc"_qs : QString()) +
                u", id"_qs;
    else if (!order_.isEmpty())
        text += u" order by "_qs + order_;
    return text;
}

void IpraListSql::applyTo(Query& q) const {
    const QString text = sql();
    if (q.sql() != text)
        q.setSql(text);
    where().bind(q);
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
