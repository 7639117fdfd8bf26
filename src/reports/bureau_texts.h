#pragma once

#include "reports/bureau_document.h"

#include <QString>

namespace korvel {

// The texts every human-readable form of the document for the bureau shows alike (the
// printed document, the register), defined once.

// «Сведения о выполнении мероприятий, предусмотренных …, в сфере охраны здоровья».
QString BureauDocumentTitle();
// The register's: «Реестр сведений о выполнении мероприятий, предусмотренных …».
QString BureauRegisterTitle();
// DD.MM.YYYY, or empty for a date that is none.
QString BureauDate(const QDate& date);
// «бессрочно» for an IPRA without end.
QString BureauEndText(const BureauDocument& document);
// «Фамилия Имя Отчество».
QString BureauPersonName(const BureauPerson& person);
// «Выполнено», or «Не выполнено: <reason>».
QString BureauResultText(const BureauGroup& group);
// «№ <number> от <date>», either part left out when missing.
QString BureauProtocolText(const BureauDocument& document);

}  // namespace korvel
