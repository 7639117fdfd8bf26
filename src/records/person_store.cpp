/*
 * Writes a person with its addresses and documents through the data module's prepared queries and
 * commands. Each record is looked up first, then updated if a row was found or inserted if not.
 * Save must settle the person's id before the two list writers run, since they use it as the pid
 * of their rows. For a newly created person the lookups can be skipped where the writes already
 * made give the answer.
 */
#include "data/dm.h"
#include "records/person.h"
#include "records/query_read.h"

#include <QSet>
#include <optional>

namespace korvel {
namespace {

// The id of the first row of a find query whose parameters are set, if it has rows.
std::optional<qint32> firstId(Query& find) {
    // An empty optional means no row, which keeps that case apart from any id value the row may
    // hold.
    const QueryRead found(find);
    if (found->eof()) {
        return std::nullopt;
    }
    return found[u"id"_qs].asInteger();
}

}  // namespace

qint32 TPerson::FindPerson(qint32 prgId, quint8 personType) {
    dm->adoqFindPers.setInteger(u"prgid"_qs, prgId);
    dm->adoqFindPers.setInteger(u"ptype"_qs, personType);
    return firstId(dm->adoqFindPers).value_or(0);
}

void TPerson::Save(StoreFinds finds, bool knownAbsent) {
    // The id is replaced here whatever it held before; prgId and personType must already be set,
    // as they are the search key.
    id = knownAbsent ? 0 : FindPerson(prgId, personType);
    const bool created = id == 0;
    Command& c = created ? dm->adocPersIns : dm->adocPersUpd;
    if (!created) {
        c.setInteger(u"id"_qs, id);
    } else {
        c.setInteger(u"prgid"_qs, prgId);
    }
    c.setText(u"snils"_qs, snils.text());
    c.setText(u"lname"_qs, lastName.text());
    c.setText(u"fname"_qs, firstName.text());
    c.setText(u"sname"_qs, secondName.text());
    c.setDay(u"bdate"_qs, birthDate);
    c.setInteger(u"ptype"_qs, personType);
    // Both references are written as 0 on insert and update alike; addresses and documents point
    // to the person through pid instead.
    c.setInteger(u"docid"_qs, 0);
    c.setInteger(u"addrid"_qs, 0);
    c.execute();
    if (created) {
        // The insert does not hand back the new id, so the row is found again by the same key.
        id = FindPerson(prgId, personType);
    }
    // Only a person created just now is taken to have no address or document rows; one that
    // existed may have some, so its lookups are always sent.
    const bool answerFromWrites = created && finds == StoreFinds::KnownRows;
    SaveAddresses(answerFromWrites);
    SaveDocuments(answerFromWrites);
}

void TPerson::SaveAddresses(bool answerFromWrites) {
    QSet<int> written;  // a type written before still needs its row's id: found
    for (const auto& address : addresses) {
        std::optional<qint32> rowId;
        // For a new person with address types 1, 3, 1 and lookups skipped, the first two are
        // inserted unsearched; the third finds the row of the first and updates it, so the later
        // address of a type wins.
        if (!answerFromWrites || written.contains(address->addressType)) {
            dm->adoqFindAddr.setInteger(u"pid"_qs, id);
            dm->adoqFindAddr.setInteger(u"atype"_qs, address->addressType);
            rowId = firstId(dm->adoqFindAddr);
        }
        written.insert(address->addressType);
        Command& c = rowId ? dm->adocAddrUpd : dm->adocAddrIns;
        if (rowId) {
            c.setInteger(u"id"_qs, *rowId);
        } else {
            c.setInteger(u"pid"_qs, id);
            c.setInteger(u"atype"_qs, address->addressType);
        }
        // The bindings from here on are shared by insert and update; pid and type code are bound
        // only on insert, because an update addresses the row by its id.
        c.setText(u"afull"_qs, address->fullText.text());
        c.setText(u"place"_qs, address->place.text());
        c.setText(u"street"_qs, address->street.text());
        c.setText(u"house"_qs, address->house.text());
        c.setText(u"appart"_qs, address->appartment.text());
        c.setText(u"phone"_qs, phone.text());  // the person's telephone on every address
        c.execute();
    }
}

void TPerson::SaveDocuments(bool answerFromWrites) {
    // Found by the person alone: the last document of the list is the one that stays.
    bool written = false;
    for (const auto& document : documents) {
        std::optional<qint32> rowId;
        // With two documents for a new person, the first is inserted without a search and the
        // second finds that row and overwrites it.
        if (!answerFromWrites || written) {
            dm->adoqFindDoc.setInteger(u"pid"_qs, id);
            rowId = firstId(dm->adoqFindDoc);
        }
        written = true;
        Command& c = rowId ? dm->adocDocUpd : dm->adocDocIns;
        if (rowId) {
            c.setInteger(u"id"_qs, *rowId);
        } else {
            c.setInteger(u"pid"_qs, id);
        }
        c.setText(u"title"_qs, document->title.text());
        c.setText(u"series"_qs, document->series.text());
        c.setText(u"numb"_qs, document->number.text());
        c.setText(u"issuer"_qs, document->issuer.text());
        c.setDay(u"issuedt"_qs, document->issueDate);
        c.execute();
    }
}

}  // namespace korvel
