/*
 * Writes the rows of a test case straight into the database with SQL. programme comes first: its
 * id is what the sender, person, group and event rows refer to, and the id from person is in turn
 * what address and document need. Columns that a caller cannot choose get fixed values, so tests
 * can rely on them. plainCase joins the first steps into the smallest ready case.
 */
#include "caseload/case_rows.h"

#include <QUuid>

namespace korvel::test {

// Gives a complete SQL literal, quotes included, so it goes into a statement without quotes around
// it. Empty text becomes NULL, and an apostrophe is doubled: O'Neil gives 'O''Neil'.
QString sqlText(const QString& text) {
    if (text.isEmpty())
        return u"NULL"_qs;
    QString quoted = text;
    quoted.replace(u'\'', u"''"_qs);
    return u'\'' + quoted + u'\'';
}

int CaseRows::programme() {
    // Numbers the document and the programme alike, so the first call gives П-1 and ИПРА-1. The
    // mseid is a new UUID each time and so does not depend on this counter.
    ++serial_;
    return db_
        .scalar(
            u"insert into prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, "
            "oivid, docnum, docdt, prg, prgnum, prgdt, mseid) values (1, 44, '2020-02-10', "
            "'123-456-789 01', 'Иванов', 'Иван', 'Иванович', '1960-05-17', 1, 1, 'П-%1', "
            "'2020-02-01', 1, 'ИПРА-%1', '2020-02-15', '%2') returning id"_qs.arg(serial_)
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
        .toInt();
}

// Empty recover or compens is stored as NULL, not as empty text.
void CaseRows::mo(int prgId, const QString& sendMo, const QString& recover,
                  const QString& compens) {
    db_.exec(
        u"insert into k_ipra_mo (prgid, send_mo, enddt, recover, compens) values (%1, %2, "
        "'2022-02-15', %3, %4)"_qs.arg(prgId)
            .arg(sqlText(sendMo), sqlText(recover), sqlText(compens)));
}

int CaseRows::person(int prgId, int ptype, const QString& lname) {
    // The owner repeats the SNILS and birth date that programme writes, so the two rows agree.
    // Other types get an empty SNILS and 1899-12-30.
    const bool owner = ptype == 0;
    return db_
        .scalar(
            u"insert into k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, "
            "addrid) values (%1, '%2', %3, 'Пётр', 'Петрович', '%4', %5, 0, 0) returning "
            "id"_qs.arg(prgId)
                .arg(owner ? u"123-456-789 01"_qs : QString(), sqlText(lname),
                     owner ? u"1960-05-17"_qs : u"1899-12-30"_qs)
                .arg(ptype))
        .toInt();
}

// An empty phone is stored as empty text here, unlike the values that pass through sqlText.
void CaseRows::address(int pid, int atype, const QString& afull, const QString& phone) {
    db_.exec(
        u"insert into k_address (pid, afull, atype, place, street, house, appart, phone) "
        "values (%1, '%2', %3, 'Кострома', 'Советская', '1', '2', '%4')"_qs.arg(pid)
            .arg(afull)
            .arg(atype)
            .arg(phone));
}

void CaseRows::document(int pid, const QString& title, const QString& series, const QString& numb,
                        const QString& issuer, const QString& issuedt) {
    db_.exec(
        u"insert into k_doc (pid, title, series, numb, issuer, issuedt) values (%1, '%2', "
        "'%3', '%4', '%5', '%6')"_qs.arg(pid)
            .arg(title, series, numb, issuer, issuedt));
}

void CaseRows::group(int prgId, int typeId, const QString& pfrom, const QString& pto) {
    db_.exec(
        u"insert into k_ipra_evnt (prgid, typeid, need, pfrom, pto, execut) values (%1, %2, "
        "true, '%3', '%4', 'МО')"_qs.arg(prgId)
            .arg(typeId)
            .arg(pfrom, pto));
}

// With a positive id the column and its value are both added at the front, so id 40 gives "(id,
// prgid, ..." and "(40, ...". Otherwise both pieces are empty and the database assigns the id.
int CaseRows::event(int prgId, int typeId, int stypeId, int state, int id) {
    const QString columns = id > 0 ? u"id, "_qs : QString();
    const QString value = id > 0 ? QString::number(id) + u", "_qs : QString();
    const int stored =
        db_.scalar(
               u"insert into k_evdt (%1prgid, typeid, stypeid, name, exid, exname, resid, "
               "resdesc, note, dt, state, dicid) values (%2%3, %4, %5, 'Событие', 0, 'Исп', 0, "
               "'Итог', '', '2020-06-01', %6, 0) returning id"_qs.arg(columns, value)
                   .arg(prgId)
                   .arg(typeId)
                   .arg(stypeId)
                   .arg(state))
            .toInt();
    // An explicit id must not meet the identity sequence later.
    if (id > 0)
        db_.scalar(
            u"select setval(pg_get_serial_sequence('k_evdt', 'id'), (select max(id) from "
            "k_evdt))"_qs);
    // The id as the database returned it, whether chosen or assigned.
    return stored;
}

// Leaves out addresses, documents, groups and events, which a test adds as needed. It returns the
// programme's id; the person's id is not passed on.
int CaseRows::plainCase() {
    const int prgId = programme();
    mo(prgId, u"ОГБУЗ «Городская больница № 1»"_qs);
    person(prgId, 0);
    return prgId;
}

}  // namespace korvel::test
