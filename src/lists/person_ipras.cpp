#include "lists/person_ipras.h"

#include "data/query.h"

namespace korvel {

namespace {

// The same person as the row `r`, for the IPRAs `n` of prg, in the two forms the
// indexes serve: by SNILS digits, or by name and birth date without SNILS. The keys of `n`
// are its stored columns, compared with plain operators, so that the match keeps its index
// under a desk's row-level security (a function of n's columns would not). `r` is the
// prefix of the person's columns: a row ("kv_ipra_mo.") or the parameters (":").
QString column(const QString& r, const QString& name) {
    return r == u":"_qs
               ? u"cast(:%1 as %2)"_qs.arg(name, name == u"bdate" ? u"date"_qs : u"text"_qs)
               : r + name;
}

QString samePersonBySnils(const QString& n, const QString& r) {
    return u"%1.snils_key = k_digits(%2)"_qs.arg(n, column(r, u"snils"_qs));
}

QString samePersonByName(const QString& n, const QString& r) {
    return u"%1.snils_key = '' and %1.lname_key = k_name_key(%2) and %1.fname_key = "
           "k_name_key(%3) and %1.sname_key = k_name_key(%4) and %1.bdate = %5"_qs.arg(
               n, column(r, u"lname"_qs), column(r, u"fname"_qs), column(r, u"sname"_qs),
               column(r, u"bdate"_qs));
}

}  // namespace

QString snilsDigits(const QString& snils) {
    QString d;
    for (const QChar c : snils)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

QString newerIpraMarkSql(const QString& r) {
    const QString later =
        u"(n.prgdt > %1.prgdt or (n.prgdt = %1.prgdt and n.id > %1.id))"_qs.arg(r);
    return u"case when coalesce(k_digits(%1.snils), '') <> '' then (select '%2' from prg n where "
           "%3 and %4 limit 1) else (select '%2' from prg n where %5 and %4 limit 1) end"_qs.arg(
               r, kNewerIpraMark, samePersonBySnils(u"n"_qs, r + u"."_qs), later,
               samePersonByName(u"n"_qs, r + u"."_qs));
}

QString otherIprasSql(bool bySnils) {
    // The person travels in parameters; the IPRAs are found in prg by their keys, as a
    // semi-join on the index whatever plan the server keeps for the statement.
    return u"select v.id, v.prgnum, v.prgdt, v.state from kv_ipra_mo v where v.id <> :prgid "
           "and v.id in (select n.id from prg n where "_qs +
           (bySnils ? samePersonBySnils(u"n"_qs, u":"_qs) : samePersonByName(u"n"_qs, u":"_qs)) +
           u") order by v.prgdt desc, v.id desc"_qs;
}

QList<PersonIpra> otherIprasOf(Query& q, const IpraPerson& person) {
    const bool bySnils = !snilsDigits(person.snils).isEmpty();
    // Set only when it changes, so that a click after a click reuses the prepared statement.
    const QString text = otherIprasSql(bySnils);
    if (q.sql() != text)
        q.setSql(text);
    q.setInteger(u"prgid"_qs, person.prgid);
    if (bySnils) {
        q.setText(u"snils"_qs, person.snils);
    } else {
        q.setText(u"lname"_qs, person.lname);
        q.setText(u"fname"_qs, person.fname);
        q.setText(u"sname"_qs, person.sname);
        if (person.bdate.isValid())
            q.setDate(u"bdate"_qs, person.bdate);
        else
            q.setNull(u"bdate"_qs);
    }
    const CloseOnExit closer(q);
    q.open();
    QList<PersonIpra> out;
    for (q.first(); !q.eof(); q.next()) {
        PersonIpra p;
        p.id = q[u"id"_qs].asInteger();
        p.number = q[u"prgnum"_qs].isNull() ? QString() : q[u"prgnum"_qs].asString().trimmed();
        p.date = q[u"prgdt"_qs].isNull() ? QDate() : q[u"prgdt"_qs].asDate();
        p.state = q[u"state"_qs].isNull() ? 0 : q[u"state"_qs].asInteger();
        out.append(p);
    }
    return out;
}

}  // namespace korvel
