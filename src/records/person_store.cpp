#include "data/dm.h"
#include "records/person.h"
#include "records/query_read.h"

#include <optional>

namespace korvel {
namespace {

// The id of the first row of a find query whose parameters are set, if it has rows.
std::optional<qint32> firstId(Query& find) {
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

void TPerson::Save() {
    id = FindPerson(prgId, personType);
    Command& c = id != 0 ? dm->adocPersUpd : dm->adocPersIns;
    if (id != 0) {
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
    c.setInteger(u"docid"_qs, 0);
    c.setInteger(u"addrid"_qs, 0);
    c.execute();
    if (id == 0) {
        id = FindPerson(prgId, personType);
    }
    SaveAddresses();
    SaveDocuments();
}

void TPerson::SaveAddresses() {
    for (const auto& address : addresses) {
        dm->adoqFindAddr.setInteger(u"pid"_qs, id);
        dm->adoqFindAddr.setInteger(u"atype"_qs, address->addressType);
        const std::optional<qint32> rowId = firstId(dm->adoqFindAddr);
        Command& c = rowId ? dm->adocAddrUpd : dm->adocAddrIns;
        if (rowId) {
            c.setInteger(u"id"_qs, *rowId);
        } else {
            c.setInteger(u"pid"_qs, id);
            c.setInteger(u"atype"_qs, address->addressType);
        }
        c.setText(u"afull"_qs, address->fullText.text());
        c.setText(u"place"_qs, address->place.text());
        c.setText(u"street"_qs, address->street.text());
        c.setText(u"house"_qs, address->house.text());
        c.setText(u"appart"_qs, address->appartment.text());
        c.setText(u"phone"_qs, phone.text());  // the person's telephone on every address
        c.execute();
    }
}

void TPerson::SaveDocuments() {
    // Found by the person alone: the last document of the list is the one that stays.
    for (const auto& document : documents) {
        dm->adoqFindDoc.setInteger(u"pid"_qs, id);
        const std::optional<qint32> rowId = firstId(dm->adoqFindDoc);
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
