#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// What the distribution page says before and after an assignment: the question names the
// IPRA (or how many) and the organisation, so that a wrong row or a wrong pick shows before
// anything is written.

// "Кудрявцев О. Ю.": the surname with the initials of the given names present.
QString PersonShortName(const QString& lname, const QString& fname, const QString& sname);

// «Назначить ИПРА 1530.16.37/2025 (Кудрявцев О. Ю.) организации «…»?»; without a person
// the brackets are left out.
QString AssignQuestion(const QString& prgnum, const QString& person, const QString& org);

// «Назначить 5 ИПРА организации «…»?»
QString AssignManyQuestion(int count, const QString& org);

// The rows a batch left as they were because another desk changed them meanwhile.
QString RefusedRowsText(const QStringList& prgnums, int assigned);

}  // namespace korvel
