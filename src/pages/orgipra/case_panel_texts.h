#pragma once

#include "data/days.h"

#include <QString>
#include <QStringList>

namespace korvel {

struct TAddress;
struct TDoc;
struct TPerson;

// The texts of the execution page's case panels, built from a loaded case.

// Surname, first name and patronymic, each trimmed, joined by single blanks.
QString CaseFullName(const QString& last, const QString& first, const QString& second);

// The four lines of one owner document: title; "Серия: … Номер: …"; "Выдан …";
// "Дата выдачи DD.MM.YYYY".
QStringList OwnerDocumentLines(const TDoc& doc);
// Every document of the person, in list order.
QStringList OwnerDocumentsText(const TPerson& person);

// The heading written above an address of the given type.
QString AddressHeading(int type);
// The four lines of one address: heading, full text, "Телефон: …", "---".
QStringList AddressLines(const TAddress& address);
QStringList OwnerAddressesText(const TPerson& person);

// One representative document on one line:
// title; cерия: series; номер: number; выдан issuer, DD.MM.YYYY.
QString RepresentativeDocumentLine(const TDoc& doc);
QStringList RepresentativeDocumentsText(const TPerson& person);

// "from-to", or "Бессрочно" for a period without start and end.
QString PeriodText(Day from, Day to);

}  // namespace korvel
