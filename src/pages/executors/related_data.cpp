/*
 * Finds out what in the database still refers to an organisation and words the refusal to delete
 * it. relatedDataCount() runs the text built by relatedDataCheck(), while organisationUsers()
 * fetches two counts that organisationUsersRefusal() turns into a message. Both queries use the
 * shared dm->adoqTmp, so neither may run while a caller is still reading from it.
 */
#include "pages/executors/related_data.h"

#include "data/dm.h"

namespace korvel {

QStringList relatedDataCheck(int id) {
    // The union drops duplicates, so the result has one row or none: an id found in both tables
    // still counts as 1.
    return {u"select * from (select distinct exid from k_evdt "_qs,
            u"where exid>0 and exid is not null union"_qs,
            u"select distinct resp_mo_id as exid from k_ipra_mo "_qs,
            u"where resp_mo_id>0 and resp_mo_id is not null"_qs,
            u") as tmp where tmp.exid="_qs + QString::number(id)};
}

int relatedDataCount(int id) {
    Query& q = dm->adoqTmp;
    CloseOnExit closer(q);
    q.clearSql();
    for (const QString& line : relatedDataCheck(id))
        q.addSql(line);
    q.open();
    return q.recordCount();
}

OrganisationUsers organisationUsers(int id) {
    Query& q = dm->adoqTmp;
    CloseOnExit closer(q);
    q.setSql(
        u"select korvel_org_logins(:id) as logins, (select "
        "count(*) from k_mo_names where tid=:id) as names"_qs);
    q.setInteger(u"id"_qs, id);
    q.open();
    return {q.field(u"logins"_qs).asInteger(), q.field(u"names"_qs).asInteger()};
}

QString organisationUsersRefusal(const OrganisationUsers& users) {
    QStringList what;
    if (users.logins > 0)
        what << u"логины пользователей (%1)"_qs.arg(users.logins);
    if (users.matchedNames > 0)
        what << u"сопоставленные названия направивших организаций (%1)"_qs.arg(users.matchedNames);
    if (what.isEmpty())
        return {};
    return u"Организацию используют %1. Удалить невозможно"_qs.arg(what.join(u", "_qs));
}

}  // namespace korvel
