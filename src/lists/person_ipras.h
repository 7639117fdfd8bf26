#pragma once

#include "data/days.h"
#include "lists/sql_condition.h"

#include <QList>
#include <QString>

namespace korvel {

class Query;

// A person's IPRAs. Every change to a programme brings a new IPRA, so one
// person often has several: they share the SNILS, or, where the SNILS is
// empty, the full name (letter case aside, ё read as е) and the birth date.

// The person of one IPRA row, as the lists carry it.
struct IpraPerson {
    int prgid = 0;
    QString snils;
    QString lname, fname, sname;
    QDate bdate;
};

// One other IPRA of the person.
struct PersonIpra {
    int id = 0;
    QString number;
    QDate date;  // prgdt, the date the lists sort by
    int state = 0;
};

// The mark column of a list row: «есть более новая ИПРА» when the person
// of the row (columns of `row`, a table or view name of the outer query)
// has an IPRA with a later prgdt (a later id on the same day), else NULL.
QString newerIpraMarkSql(const QString& row);
inline const QString kNewerIpraMark = u"есть более новая ИПРА"_qs;

// The other IPRAs of the person, newest first, read through kv_ipra_mo (so
// that the database shows only the rows the signed-in user may see).
// `q` is a free query; it is left closed.
QList<PersonIpra> otherIprasOf(Query& q, const IpraPerson& person);
// Its statement: parameters :prgid and :snils, or :prgid, :lname, :fname, :sname and :bdate.
QString otherIprasSql(bool bySnils);

// The SNILS digits; empty when the SNILS holds none.
QString snilsDigits(const QString& snils);

}  // namespace korvel
