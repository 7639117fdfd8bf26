#include "records/case_load_error.h"
#include "records/event_detail.h"
#include "records/prg.h"
#include "records/query_read.h"

#include "data/dm.h"

#include <optional>

namespace korvel {

namespace {

// The person row of one type with its addresses and documents, from the rows of
// adoqCasePersons that belong to it.
void fillPerson(TPerson& person, QueryRead& q, int part, bool isOwner) {
    if (part == 0) {
        person.id = q[u"person_id"_qs].asInteger();
        if (!isOwner) {
            person.lastName = q[u"lname"_qs].asString();
            person.firstName = q[u"fname"_qs].asString();
            person.secondName = q[u"sname"_qs].asString();
        }
    } else if (part == 1) {
        auto address = std::make_unique<TAddress>();
        address->addressType = addressTypeByte(q[u"atype"_qs].asInteger());
        address->fullText = q[u"afull"_qs].asString();
        address->phone = q[u"phone"_qs].asString();
        // Only the owner's telephone is kept; the last address read decides it.
        if (isOwner)
            person.phone = address->phone.text();
        person.AddAddress(std::move(address));
    } else {
        auto doc = std::make_unique<TDoc>();
        doc->title = q[u"title"_qs].asString();
        doc->series = q[u"series"_qs].asString();
        doc->number = q[u"numb"_qs].asString();
        doc->issuer = q[u"issuer"_qs].asString();
        doc->issueDate = q[u"issuedt"_qs].asDay();
        person.AddDocument(std::move(doc));
    }
}

}  // namespace

void TPRG::LoadCase(qint32 caseId) {
    // The sender comes from the same row; it is read as text last, as it always was.
    std::optional<Field> sender;
    {
        dm->adoqCaseRow.setInteger(u"id"_qs, caseId);
        QueryRead q(dm->adoqCaseRow);
        if (q->eof())
            throw CaseLoadError(u"ИПРА (id %1) не найдена в базе данных"_qs.arg(caseId));
        id = q[u"id"_qs].asInteger();
        developDate = q[u"dt"_qs].asDay();
        snils = q[u"snils"_qs].asString();
        lastName = q[u"lname"_qs].asString();
        firstName = q[u"fname"_qs].asString();
        secondName = q[u"sname"_qs].asString();
        birthDate = q[u"bdate"_qs].asDay();
        gender = quint8(q[u"gndr"_qs].asInteger());
        protocolNum = q[u"docnum"_qs].asString();
        protocolDate = q[u"docdt"_qs].asDay();
        number = q[u"prgnum"_qs].asString();
        issueDate = q[u"prgdt"_qs].asDay();
        mseId = q[u"mseid"_qs].asString();
        // A programme without a sender row reads NULL here, as its missing row read.
        sender = q[u"send_mo"_qs];
        // Filled by another process, and often not at all.
        if (!q[u"recover"_qs].isNull())
            recover = q[u"recover"_qs].asString();
        if (!q[u"compens"_qs].isNull())
            compens = q[u"compens"_qs].asString();
    }
    {
        // At most one row a type (the key is the programme and the type), in the tabs' order.
        dm->adoqCaseGroups.setInteger(u"prgid"_qs, id);
        QueryRead q(dm->adoqCaseGroups);
        for (q->first(); !q->eof(); q->next()) {
            auto group = std::make_unique<TEventGroup>();
            group->typeId = q[u"typeid"_qs].asInteger();
            group->prgId = q[u"prgid"_qs].asInteger();
            group->periodFrom = q[u"pfrom"_qs].asDay();
            // The end comes as text: 01.01.0001, the end of a term without end, is kept exactly.
            group->periodTo = q[u"strpto"_qs].asDay();
            eventGroups.push_back(std::move(group));
        }
    }
    {
        // The owner's rows come first, then the representative's (one person a type).
        dm->adoqCasePersons.setInteger(u"prgid"_qs, id);
        QueryRead q(dm->adoqCasePersons);
        for (q->first(); !q->eof(); q->next()) {
            const int type = q[u"ptype"_qs].asInteger();
            const int part = q[u"part"_qs].asInteger();
            if (type == 1 && !owner)
                break;
            std::unique_ptr<TPerson>& person = type == 0 ? owner : representative;
            if (!person)
                person = std::make_unique<TPerson>();
            fillPerson(*person, q, part, type == 0);
        }
    }
    if (!owner)
        throw CaseLoadError(u"У ИПРА (id %1) в базе данных нет владельца"_qs.arg(id));
    senderName = sender->asString();
}

void TPRG::LoadEventDetails() {
    eventDetails.clear();
    dm->adoqEvDetPrg.setInteger(u"prgid"_qs, id);
    QueryRead q(dm->adoqEvDetPrg);
    // A case has hundreds of events: each column is looked up once, not once a row.
    const auto column = [&q](const QString& name) {
        if (q->columnIndex(name) < 0)
            q[name];  // the missing column's own error
        return q->columnIndex(name);
    };
    const int cId = column(u"id"_qs), cPrg = column(u"prgid"_qs), cType = column(u"typeid"_qs),
              cSubtype = column(u"stypeid"_qs), cDic = column(u"dicid"_qs),
              cName = column(u"name"_qs), cExId = column(u"exid"_qs),
              cExName = column(u"exname"_qs), cResId = column(u"resid"_qs),
              cResText = column(u"resdesc"_qs), cNote = column(u"note"_qs),
              cDate = column(u"dt"_qs), cState = column(u"state"_qs), cUdt = column(u"udt"_qs);
    for (q->first(); !q->eof(); q->next()) {
        const int row = q->currentRow();
        const auto f = [&](int c) { return Field(q->columnNames()[c], q->valueAt(row, c)); };
        auto e = std::make_unique<TEventDetail>();
        e->id = f(cId).asInteger();
        e->prgId = f(cPrg).asInteger();
        e->typeId = f(cType).asInteger();
        e->subtypeId = f(cSubtype).asInteger();
        e->dictionaryId = f(cDic).asInteger();
        e->name = f(cName).asString();
        e->executorId = f(cExId).asInteger();
        e->executorName = f(cExName).asString();
        e->resultId = f(cResId).asInteger();
        e->resultText = f(cResText).asString();
        e->note = f(cNote).asString();
        e->doneDate = f(cDate).asDay();
        e->state = quint8(f(cState).asInteger());
        e->storedState = e->state;
        e->storedUdt = q->valueAt(row, cUdt).toDateTime();
        eventDetails.push_back(std::move(e));
    }
    eventReturns = LoadLastReturns(id);
}

}  // namespace korvel
