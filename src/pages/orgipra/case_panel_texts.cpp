/*
 * Turns the records of a loaded case into the strings that CasePanels displays. One set of
 * functions formats a single document or address, and the functions taking a person string those
 * results together in list order. They read their arguments and hold no state, so a person without
 * documents or addresses simply gives an empty list.
 */
#include "pages/orgipra/case_panel_texts.h"
#include "records/address_types.h"

#include "records/person.h"

namespace korvel {

// The two separators are added even around empty parts, so a name without a patronymic ends in a
// blank.
QString CaseFullName(const QString& last, const QString& first, const QString& second) {
    return last.trimmed() + u' ' + first.trimmed() + u' ' + second.trimmed();
}

QStringList OwnerDocumentLines(const TDoc& doc) {
    return {doc.title.text(),
            u"Серия: "_qs + doc.series.text() + u" Номер: "_qs + doc.number.text(),
            u"Выдан "_qs + doc.issuer.text(), u"Дата выдачи "_qs + dayText(doc.issueDate)};
}

QStringList OwnerDocumentsText(const TPerson& person) {
    QStringList lines;
    for (const auto& doc : person.documents)
        lines += OwnerDocumentLines(*doc);
    return lines;
}

QString AddressHeading(int type) {
    // A type the documents do not define still says what the lines below are.
    const QString label = addressTypeLabel(type);
    return label.isEmpty() ? u"Адрес (тип %1)"_qs.arg(type) : label;
}

// The closing "---" is what divides two addresses, because OwnerAddressesText joins the blocks
// without a gap.
QStringList AddressLines(const TAddress& address) {
    return {AddressHeading(address.addressType), address.fullText.text(),
            u"Телефон: "_qs + address.phone.text(), u"---"_qs};
}

QStringList OwnerAddressesText(const TPerson& person) {
    QStringList lines;
    for (const auto& address : person.addresses)
        lines += AddressLines(*address);
    return lines;
}

QString RepresentativeDocumentLine(const TDoc& doc) {
    return doc.title.text() + u"; cерия: "_qs + doc.series.text() + u"; номер: "_qs +
           doc.number.text() + u"; выдан "_qs + doc.issuer.text() + u", "_qs +
           dayText(doc.issueDate);
}

QStringList RepresentativeDocumentsText(const TPerson& person) {
    QStringList lines;
    for (const auto& doc : person.documents)
        lines.append(RepresentativeDocumentLine(*doc));
    return lines;
}

// Both ends must be open to get the word; a period open at one end is still written as a range.
QString PeriodText(Day from, Day to) {
    if (from == kNoDate && to == kEndless)
        return u"Бессрочно"_qs;
    return dayText(from) + u'-' + dayText(to);
}

}  // namespace korvel
