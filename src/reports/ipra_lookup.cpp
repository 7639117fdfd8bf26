/*
 * Resolves a typed IPRA number to one programme id, refusing both no match and an ambiguous one.
 */
#include "reports/ipra_lookup.h"

#include "data/errors.h"
#include "data/query.h"

namespace korvel {

int FindIpraByNumber(Connection& connection, const QString& number, int orgId) {
    // The left join keeps programmes without a k_ipra_mo row, but only for org 0: a null
    // resp_mo_id equals no organisation.
    Query q(connection, u"adoqRepFindIpra"_qs,
            u"select p.id from prg p left join k_ipra_mo m on m.prgid = p.id "
            "where btrim(p.prgnum) = :prgnum and (:org = 0 or m.resp_mo_id = :org) "
            "order by p.id"_qs);
    q.setText(u"prgnum"_qs, number.trimmed());
    q.setInteger(u"org"_qs, orgId);
    CloseOnExit closer(q);
    q.open();
    if (q.recordCount() == 0)
        throw Error(u"ИПРА № %1 не найдена"_qs.arg(number.trimmed()));
    if (q.recordCount() > 1)
        throw Error(u"Найдено несколько ИПРА с № %1"_qs.arg(number.trimmed()));
    q.first();
    return q.field(u"id"_qs).asInteger();
}

}  // namespace korvel
