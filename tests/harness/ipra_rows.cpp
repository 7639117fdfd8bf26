/*
 * Writes one programme straight into the tables, parent row first, because the distribution and
 * event rows carry the id that its insert returns.
 */
#include "harness/ipra_rows.h"

namespace korvel::test {

int insertIpraEnding(TestDatabase& db, const QString& end, int org, const QList<int>& states) {
    const int id = db.scalar(
                         u"insert into prg (lname, prgdt, mseid) values ('Тест', "
                         "current_date, gen_random_uuid()::text) returning id"_qs)
                       .toInt();
    // `end` goes in unquoted, so the server evaluates it as an expression; an `org` of 0 becomes
    // null.
    db.exec(
        u"insert into k_ipra_mo (prgid, send_mo, enddt, resp_mo_id) values (%1, 'ГБ', "
        "%2, %3)"_qs.arg(id)
            .arg(end)
            .arg(org ? QString::number(org) : u"null"_qs));
    for (int s : states)
        db.exec(
            u"insert into k_evdt (prgid, typeid, stypeid, state) values (%1, 2, 0, %2)"_qs.arg(id)
                .arg(s));
    return id;
}

}  // namespace korvel::test
