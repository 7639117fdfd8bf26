/*
 * Fills the tables for the tests with plain SQL, so that what a page shows is checked against rows
 * its own code did not write. insertIpra() comes first and returns the prg id that insertPerson()
 * and insertEvent() take; insertPerson() in turn returns the pid under which documents and
 * addresses are stored. Texts and dates pass through lit() on their way into a statement, while
 * numbers go in bare.
 */
#include "pages/distribute/distr_rows.h"

#include "harness/test_database.h"

namespace korvel::test {

// Doubles each quote inside the text, so д'Арк becomes 'д''Арк'. A null QString gives '' and not
// SQL null; a caller that wants null writes the word itself.
QString lit(const QString& text) {
    QString t = text;
    return u"'"_qs + t.replace(u'\'', u"''"_qs) + u"'"_qs;
}

QString lit(const QDate& date) {
    return u"date '"_qs + date.toString(Qt::ISODate) + u"'"_qs;
}

// rhb_exc keeps its rows, because insertIpra() looks up the organisation's name there.
void clearIpras(TestDatabase& db) {
    db.exec(
        u"delete from k_evdt; delete from k_address; delete from k_doc; delete from k_person; "
        "delete from k_ipra_evnt; delete from k_ipra_mo; delete from prg; "
        "delete from k_mo_names"_qs);
}

// prgdt is passed twice: %1 fills both dt and docdt, %8 fills prgdt itself.
int insertIpra(TestDatabase& db, const IpraRow& r) {
    const int id =
        db.scalar(
              u"insert into prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, "
              "oivid, docnum, docdt, prg, prgnum, prgdt, mseid, udt) values (1, 44, %1, %2, "
              "%3, %4, %5, %6, 1, 1, '77', %1, 1, %7, %8, md5(random()::text), "
              "timestamp '2023-01-10 09:30:00') returning id"_qs.arg(
                  lit(r.prgdt), lit(r.snils), lit(r.lname), lit(r.fname), lit(r.sname),
                  lit(r.bdate), lit(r.prgnum), lit(r.prgdt)))
            .toInt();
    // With respMoId empty, %4 becomes null; "id = null" matches no row, so the subselect yields
    // null and resp_mo stays null together with resp_mo_id. Such an IPRA meets the page's
    // "resp_mo_id is null" condition.
    if (r.senderRow) {
        const QString resp = r.respMoId ? QString::number(*r.respMoId) : u"null"_qs;
        db.exec(
            u"insert into k_ipra_mo (prgid, send_mo, enddt, resp_mo, resp_mo_id) select %1, "
            "%2, %3, (select name from rhb_exc where id = %4), %4"_qs.arg(id)
                .arg(lit(r.sendMo), lit(r.enddt), resp));
    }
    return id;
}

int insertPerson(TestDatabase& db, int prgid, int ptype, const QString& lname, const QString& fname,
                 const QString& sname) {
    return db
        .scalar(
            u"insert into k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, "
            "addrid) values (%1, '', %2, %3, %4, date '1899-12-30', %5, 0, 0) returning id"_qs
                .arg(prgid)
                .arg(lit(lname), lit(fname), lit(sname))
                .arg(ptype))
        .toInt();
}

void insertDoc(TestDatabase& db, int pid, const QString& title, const QString& series,
               const QString& numb, const QString& issuer, const QDate& issued) {
    db.exec(
        u"insert into k_doc (pid, title, series, numb, issuer, issuedt) values (%1, %2, %3, "
        "%4, %5, %6)"_qs.arg(pid)
            .arg(lit(title), lit(series), lit(numb), lit(issuer), lit(issued)));
}

// The separate parts (place, street, house, appart) are stored empty, so a test can expect only
// the full text in afull.
void insertAddress(TestDatabase& db, int pid, int atype, const QString& afull,
                   const QString& phone) {
    db.exec(
        u"insert into k_address (pid, afull, atype, place, street, house, appart, phone) "
        "values (%1, %2, %3, '', '', '', '', %4)"_qs.arg(pid)
            .arg(lit(afull))
            .arg(atype)
            .arg(lit(phone)));
}

void insertEvent(TestDatabase& db, int prgid, int state) {
    db.exec(
        u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, "
        "note, dt, state, dicid) values (%1, 2, 1, '', 1, '', 1, '', '', current_date, %2, "
        "1)"_qs.arg(prgid)
            .arg(state));
}

// Without a tid the given tname is not stored either: both columns become null.
void insertSenderName(TestDatabase& db, const QString& rname, std::optional<int> tid,
                      const QString& tname) {
    db.exec(u"insert into k_mo_names (rname, tid, tname) values (%1, %2, %3)"_qs.arg(
        lit(rname), tid ? QString::number(*tid) : u"null"_qs, tid ? lit(tname) : u"null"_qs));
}

}  // namespace korvel::test
