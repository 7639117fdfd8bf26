/*
 * Builds the Russian wording shown to people from the fields of a bureau document, keeping no
 * state. The functions share one convention: a missing date, name part or reason gives neither a
 * placeholder nor a stray separator.
 */
#include "reports/bureau_texts.h"

#include <QStringList>

namespace korvel {

QString BureauDocumentTitle() {
    return u"Сведения о выполнении мероприятий, предусмотренных индивидуальной программой "
           "реабилитации или абилитации инвалида (ребёнка-инвалида), в сфере охраны здоровья"_qs;
}

QString BureauRegisterTitle() {
    return u"Реестр сведений о выполнении мероприятий, предусмотренных индивидуальными "
           "программами реабилитации или абилитации инвалидов (детей-инвалидов), в сфере "
           "охраны здоровья"_qs;
}

QString BureauDate(const QDate& date) {
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_qs) : QString();
}

// The flag is tested first, so the end date of an endless IPRA is never looked at; with neither,
// the text is empty.
QString BureauEndText(const BureauDocument& document) {
    return document.endless ? u"бессрочно"_qs : BureauDate(document.ends);
}

QString BureauPersonName(const BureauPerson& person) {
    QStringList parts;
    for (const QString& p : {person.lastName, person.firstName, person.middleName})
        if (!p.isEmpty())
            parts << p;
    return parts.join(u' ');
}

QString BureauResultText(const BureauGroup& group) {
    if (group.done)
        return u"Выполнено"_qs;
    return group.reason.isEmpty() ? u"Не выполнено"_qs : u"Не выполнено: "_qs + group.reason;
}

// Number 12 of 5 March 2024 gives «№ 12 от 05.03.2024», the date alone «от 05.03.2024».
QString BureauProtocolText(const BureauDocument& document) {
    QStringList parts;
    if (!document.protocolNumber.isEmpty())
        parts << u"№ "_qs + document.protocolNumber;
    if (document.protocolDate.isValid())
        parts << u"от "_qs + BureauDate(document.protocolDate);
    return parts.join(u' ');
}

}  // namespace korvel
