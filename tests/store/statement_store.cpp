#include "store/statement_store.h"

#include "data/connection.h"
#include "data/dm.h"
#include "import/file_ledger.h"
#include "import/import_settings.h"
#include "records/query_read.h"

#include <QSet>
#include <optional>

namespace korvel::test {
namespace {

// The id of the first row of a find query whose parameters are set, if it has rows.
std::optional<qint32> firstId(Query& find) {
    const QueryRead found(find);
    if (found->eof())
        return std::nullopt;
    return found[u"id"_qs].asInteger();
}

qint32 findPerson(qint32 prgId, quint8 personType) {
    dm->adoqFindPers.setInteger(u"prgid"_qs, prgId);
    dm->adoqFindPers.setInteger(u"ptype"_qs, personType);
    return firstId(dm->adoqFindPers).value_or(0);
}

void saveAddresses(const TPerson& person, bool answerFromWrites) {
    QSet<int> written;  // a type written before still needs its row's id: found
    for (const auto& address : person.addresses) {
        std::optional<qint32> rowId;
        if (!answerFromWrites || written.contains(address->addressType)) {
            dm->adoqFindAddr.setInteger(u"pid"_qs, person.id);
            dm->adoqFindAddr.setInteger(u"atype"_qs, address->addressType);
            rowId = firstId(dm->adoqFindAddr);
        }
        written.insert(address->addressType);
        Command& c = rowId ? dm->adocAddrUpd : dm->adocAddrIns;
        if (rowId) {
            c.setInteger(u"id"_qs, *rowId);
        } else {
            c.setInteger(u"pid"_qs, person.id);
            c.setInteger(u"atype"_qs, address->addressType);
        }
        c.setText(u"afull"_qs, address->fullText.text());
        c.setText(u"place"_qs, address->place.text());
        c.setText(u"street"_qs, address->street.text());
        c.setText(u"house"_qs, address->house.text());
        c.setText(u"appart"_qs, address->appartment.text());
        c.setText(u"phone"_qs, person.phone.text());  // the person's telephone on every address
        c.execute();
    }
}

void saveDocuments(const TPerson& person, bool answerFromWrites) {
    // Found by the person alone: the last document of the list is the one that stays.
    bool written = false;
    for (const auto& document : person.documents) {
        std::optional<qint32> rowId;
        if (!answerFromWrites || written) {
            dm->adoqFindDoc.setInteger(u"pid"_qs, person.id);
            rowId = firstId(dm->adoqFindDoc);
        }
        written = true;
        Command& c = rowId ? dm->adocDocUpd : dm->adocDocIns;
        if (rowId)
            c.setInteger(u"id"_qs, *rowId);
        else
            c.setInteger(u"pid"_qs, person.id);
        c.setText(u"title"_qs, document->title.text());
        c.setText(u"series"_qs, document->series.text());
        c.setText(u"numb"_qs, document->number.text());
        c.setText(u"issuer"_qs, document->issuer.text());
        c.setDay(u"issuedt"_qs, document->issueDate);
        c.execute();
    }
}

// Overwrites the row found by (prgId, personType), or inserts it; `knownAbsent`: the caller
// knows there is no such row, so it is not looked for.
void savePerson(TPerson& person, StoreFinds finds, bool knownAbsent) {
    person.id = knownAbsent ? 0 : findPerson(person.prgId, person.personType);
    const bool created = person.id == 0;
    Command& c = created ? dm->adocPersIns : dm->adocPersUpd;
    if (!created)
        c.setInteger(u"id"_qs, person.id);
    else
        c.setInteger(u"prgid"_qs, person.prgId);
    c.setText(u"snils"_qs, person.snils.text());
    c.setText(u"lname"_qs, person.lastName.text());
    c.setText(u"fname"_qs, person.firstName.text());
    c.setText(u"sname"_qs, person.secondName.text());
    c.setDay(u"bdate"_qs, person.birthDate);
    c.setInteger(u"ptype"_qs, person.personType);
    c.setInteger(u"docid"_qs, 0);
    c.setInteger(u"addrid"_qs, 0);
    c.execute();
    if (created)
        person.id = findPerson(person.prgId, person.personType);
    const bool answerFromWrites = created && finds == StoreFinds::KnownRows;
    saveAddresses(person, answerFromWrites);
    saveDocuments(person, answerFromWrites);
}

void insertProgramme(TPRG& p) {
    Command& c = dm->adocPrgIns;
    c.setDay(u"dt"_qs, p.developDate);
    c.setText(u"snils"_qs, p.snils.text());
    c.setText(u"lname"_qs, p.lastName.text());
    c.setText(u"fname"_qs, p.firstName.text());
    c.setText(u"sname"_qs, p.secondName.text());
    c.setDay(u"bdate"_qs, p.birthDate);
    c.setInteger(u"gndr"_qs, p.gender);
    c.setText(u"docnum"_qs, p.protocolNum.text());
    c.setDay(u"docdt"_qs, p.protocolDate);
    c.setText(u"prgnum"_qs, p.number.text());
    c.setDay(u"prgdt"_qs, p.issueDate);
    c.setText(u"mseid"_qs, p.mseId.text());
    c.execute();
    p.id = FindProgramme(p.mseId.text());
}

void saveEventGroups(const TPRG& p, bool answerFromWrites) {
    QSet<qint32> written;
    for (const auto& group : p.eventGroups) {
        const std::optional<qint32> typeId = TPRG::StoredGroupType(group->typeId);
        if (!typeId)
            continue;  // the execution page has no tab for it; the import logs it
        bool stored = written.contains(*typeId);
        if (!answerFromWrites) {
            dm->adoqFindEvnt.setInteger(u"prgid"_qs, p.id);
            dm->adoqFindEvnt.setInteger(u"typeid"_qs, *typeId);
            stored = !QueryRead(dm->adoqFindEvnt)->eof();
        }
        written.insert(*typeId);
        // The update rewrites every row of the programme with this code.
        Command& c = stored ? dm->adocEvntUpd : dm->adocEvntIns;
        c.setInteger(u"prgid"_qs, p.id);
        c.setInteger(u"typeid"_qs, *typeId);
        c.setBoolean(u"need"_qs, group->need);
        c.setDay(u"pfrom"_qs, group->periodFrom);
        c.setDay(u"pto"_qs, group->periodTo);
        c.setText(u"execut"_qs, group->executor);
        c.execute();
    }
}

void saveMo(const TPRG& p, bool answerFromWrites) {
    std::optional<qint32> rowId;  // one row per programme: none yet below a new one
    if (!answerFromWrites) {
        dm->adoqFindMo.setInteger(u"prgid"_qs, p.id);
        rowId = firstId(dm->adoqFindMo);
    }
    // Only the sender's columns: a distribution already made survives a re-import.
    Command& c = rowId ? dm->adocMoUpd : dm->adocMOins;
    c.setInteger(u"prgid"_qs, p.id);
    c.setText(u"send_mo"_qs, p.senderName);
    c.setDay(u"enddt"_qs, p.endDate);
    if (rowId)
        c.setInteger(u"id"_qs, *rowId);
    c.execute();
}

}  // namespace

qint32 FindProgramme(const QString& mseId) {
    dm->adoqFindProg.setText(u"mseid"_qs, mseId);
    const QueryRead found(dm->adoqFindProg);
    return found->eof() ? 0 : found[u"id"_qs].asInteger();
}

void StoreByStatements(TPRG& record, int& newRecords, const SenderNameOverrides& overrides,
                       StoreFinds finds) {
    record.ApplySenderRules(overrides);
    record.id = FindProgramme(record.mseId.text());
    const bool created = record.id == 0;
    if (created) {
        insertProgramme(record);
        ++newRecords;
    }
    const bool answerFromWrites = created && finds == StoreFinds::KnownRows;
    saveEventGroups(record, answerFromWrites);
    saveMo(record, answerFromWrites);
    // The import stores no record without an owner; a record built elsewhere may lack one.
    if (record.owner) {
        record.owner->prgId = record.id;
        savePerson(*record.owner, finds, answerFromWrites);
    }
    if (record.representative) {
        record.representative->prgId = record.id;
        const bool sameTypeWritten =
            record.owner && record.owner->personType == record.representative->personType;
        savePerson(*record.representative, finds, answerFromWrites && !sameTypeWritten);
    }
}

void StoreFilesByStatements(ImportSettings& settings) {
    // The store's commands travel with its finds, and a find that its own writes answer is
    // not sent, as in the program before it stored a file in one request.
    settings.storeFile = [](TPRG& record, int& added, const SenderNameOverrides& overrides,
                            const StoredFileRow& row) {
        Transaction transaction(dm->conPg, Transaction::Commands::DeferCommands);
        StoreByStatements(record, added, overrides, StoreFinds::KnownRows);
        if (row.ledger)
            row.ledger->recordStored(row.seq, row.path, row.size, row.sha256, record.id);
        transaction.commit();
    };
}

}  // namespace korvel::test
