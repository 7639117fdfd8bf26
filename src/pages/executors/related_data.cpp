#include "pages/executors/related_data.h"

#include "data/dm.h"

namespace korvel {

QStringList relatedDataCheck(int id) {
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

}  // namespace korvel
