/*
 * Stores a whole programme by sending it to the database as one JSON text. SaveInOneRequest
 * settles the sender's name, StoreDocument gathers the programme, its groups and its persons, and
 * the returned row gives the id and tells whether the record is new. The name must be settled
 * before the text is built, since the text takes senderName as it stands at that moment.
 */
#include "data/errors.h"
#include "data/query.h"
#include "records/prg.h"
#include "records/query_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvel {
namespace {

// The day as the server reads a date: 1899-12-30 for "no date", 0001-01-01 for "no end".
QString isoDay(Day day) {
    return dateOfDay(day).toString(u"yyyy-MM-dd"_qs);
}

// An address's own phone is not written, only the person's. A person without addresses or
// documents still gets both keys, with empty arrays.
QJsonObject personDocument(const TPerson& person) {
    QJsonArray addresses;
    for (const auto& address : person.addresses) {
        addresses.append(QJsonObject{{u"atype"_qs, int(address->addressType)},
                                     {u"afull"_qs, address->fullText.text()},
                                     {u"place"_qs, address->place.text()},
                                     {u"street"_qs, address->street.text()},
                                     {u"house"_qs, address->house.text()},
                                     {u"appart"_qs, address->appartment.text()}});
    }
    QJsonArray documents;
    for (const auto& document : person.documents) {
        documents.append(QJsonObject{{u"title"_qs, document->title.text()},
                                     {u"series"_qs, document->series.text()},
                                     {u"numb"_qs, document->number.text()},
                                     {u"issuer"_qs, document->issuer.text()},
                                     {u"issuedt"_qs, isoDay(document->issueDate)}});
    }
    return QJsonObject{{u"ptype"_qs, int(person.personType)},
                       {u"snils"_qs, person.snils.text()},
                       {u"lname"_qs, person.lastName.text()},
                       {u"fname"_qs, person.firstName.text()},
                       {u"sname"_qs, person.secondName.text()},
                       {u"bdate"_qs, isoDay(person.birthDate)},
                       {u"phone"_qs, person.phone.text()},  // on every address of the person
                       {u"addresses"_qs, addresses},
                       {u"documents"_qs, documents}};
}

}  // namespace

void TPRG::ApplySenderRules(const SenderNameOverrides& overrides) {
    // Without an entry for this identifier, the name the document gave stays.
    if (const auto found = overrides.constFind(mseId.text()); found != overrides.constEnd())
        senderName = *found;
    // Comes after the lookup so that a document without an identifier ends with no name whatever
    // the table holds.
    if (mseId.isEmpty())
        senderName.clear();
}

std::optional<qint32> TPRG::StoredGroupType(qint32 documentCode) {
    // Listed one by one because the codes follow no single formula: 34 to 36 are each 32 above the
    // stored code, but 37 gives 99, not 5.
    switch (documentCode) {
        case 34:
            return 2;
        case 35:
            return 3;
        case 36:
            return 4;
        case 37:
            return 99;
        default:
            return std::nullopt;
    }
}

QString TPRG::StoreDocument() const {
    QJsonArray groups;
    for (const auto& group : eventGroups) {
        // The groups must still carry the document's codes. Those filled by LoadCase already hold
        // stored ones such as 2 or 99, which give none here and would be left out.
        const std::optional<qint32> typeId = StoredGroupType(group->typeId);
        if (!typeId)
            continue;  // the execution page has no tab for it; the import logs it
        groups.append(
            QJsonObject{{u"typeid"_qs, *typeId},
                        {u"need"_qs, group->need},
                        {u"pfrom"_qs, isoDay(group->periodFrom)},
                        {u"pto"_qs, isoDay(group->periodTo)},
                        {u"execut"_qs, group->executor.isNull() ? u""_qs : group->executor}});
    }
    QJsonArray persons;
    // The type written is the person's own personType, not the pointer that held it, so a
    // representative must have personType 1 before this call.
    if (owner)
        persons.append(personDocument(*owner));
    if (representative)
        persons.append(personDocument(*representative));
    // The programme's id is not sent, nor are recover, compens and the event details.
    const QJsonObject file{{u"mseid"_qs, mseId.text()},
                           {u"dt"_qs, isoDay(developDate)},
                           {u"snils"_qs, snils.text()},
                           {u"lname"_qs, lastName.text()},
                           {u"fname"_qs, firstName.text()},
                           {u"sname"_qs, secondName.text()},
                           {u"bdate"_qs, isoDay(birthDate)},
                           {u"gndr"_qs, int(gender)},
                           {u"docnum"_qs, protocolNum.text()},
                           {u"docdt"_qs, isoDay(protocolDate)},
                           {u"prgnum"_qs, number.text()},
                           {u"prgdt"_qs, isoDay(issueDate)},
                           {u"send_mo"_qs, senderName.isNull() ? u""_qs : senderName},
                           {u"enddt"_qs, isoDay(endDate)},
                           {u"groups"_qs, groups},
                           {u"persons"_qs, persons}};
    // toJson gives UTF-8 bytes, so they are decoded as such to keep the Cyrillic text whole.
    return QString::fromUtf8(QJsonDocument(file).toJson(QJsonDocument::Compact));
}

// Changes this record's senderName even when the request then fails; id and newRecords change only
// after a row has come back.
void TPRG::SaveInOneRequest(int& newRecords, const SenderNameOverrides& overrides, Query& request) {
    ApplySenderRules(overrides);
    request.setText(u"file"_qs, StoreDocument());
    const QueryRead stored(request);
    // An empty answer is an error, thrown before id is touched, so the record never takes an id
    // from a missing row.
    if (stored->eof())
        throw DbError(u"%1: сервер не вернул запись ИПРА"_qs.arg(request.name()));
    id = stored[u"prg_id"_qs].asInteger();
    // The counter is the caller's and is added to, not reset: three files of which one was stored
    // before raise it by 2.
    if (stored[u"created"_qs].asBoolean())
        ++newRecords;
    // The ids below the programme stay the server's: nothing of this run reads them.
}

}  // namespace korvel
