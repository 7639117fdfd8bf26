/*
 * Stores a programme statement by statement: it is looked up by mseId and inserted if absent, then
 * its groups, its sender row and its persons are written under the id found. That id must be set
 * before any of the later steps. When the programme exists already, Save leaves its own row alone
 * and writes only what lies below it.
 */
#include "data/dm.h"
#include "records/prg.h"
#include "records/query_read.h"

#include <QSet>

namespace korvel {

// The clearing comes second, so a programme without an mseId ends with no sender even if an
// override matched.
void TPRG::ApplySenderRules(const SenderNameOverrides& overrides) {
    if (const auto found = overrides.constFind(mseId.text()); found != overrides.constEnd()) {
        senderName = *found;
    }
    if (mseId.isEmpty()) {
        senderName.clear();
    }
}

void TPRG::Save(int& newRecords, const SenderNameOverrides& overrides, StoreFinds finds) {
    ApplySenderRules(overrides);
    // FindByMseId returns 0 for "not stored", so 0 can never serve as a real id here.
    id = FindByMseId(mseId.text());
    const bool created = id == 0;
    if (created) {
        InsertPrg();
        ++newRecords;
    }
    // Both conditions are needed: a programme that was already stored may have rows from an
    // earlier run, so its finds are sent even with KnownRows.
    const bool answerFromWrites = created && finds == StoreFinds::KnownRows;
    SaveEventGroups(answerFromWrites);
    SaveMo(answerFromWrites);
    // The import stores no record without an owner; a record built elsewhere may lack one.
    if (owner) {
        owner->prgId = id;
        owner->Save(finds, answerFromWrites);
    }
    if (representative) {
        representative->prgId = id;
        // If both persons have the same type, the owner's save may just have written rows of that
        // type, so the representative's finds must be sent.
        const bool sameTypeWritten = owner && owner->personType == representative->personType;
        representative->Save(finds, answerFromWrites && !sameTypeWritten);
    }
}

qint32 TPRG::FindByMseId(const QString& mseId) {
    dm->adoqFindProg.setText(u"mseid"_qs, mseId);
    const QueryRead found(dm->adoqFindProg);
    return found->eof() ? 0 : found[u"id"_qs].asInteger();
}

void TPRG::InsertPrg() {
    Command& c = dm->adocPrgIns;
    c.setDay(u"dt"_qs, developDate);
    c.setText(u"snils"_qs, snils.text());
    c.setText(u"lname"_qs, lastName.text());
    c.setText(u"fname"_qs, firstName.text());
    c.setText(u"sname"_qs, secondName.text());
    c.setDay(u"bdate"_qs, birthDate);
    c.setInteger(u"gndr"_qs, gender);
    c.setText(u"docnum"_qs, protocolNum.text());
    c.setDay(u"docdt"_qs, protocolDate);
    c.setText(u"prgnum"_qs, number.text());
    c.setDay(u"prgdt"_qs, issueDate);
    c.setText(u"mseid"_qs, mseId.text());
    c.execute();
    // The insert hands back no id here, so the new key is read with the same lookup.
    id = FindByMseId(mseId.text());
}

std::optional<qint32> TPRG::StoredGroupType(qint32 documentCode) {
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

void TPRG::SaveEventGroups(bool answerFromWrites) {
    QSet<qint32> written;
    for (const auto& group : eventGroups) {
        const std::optional<qint32> typeId = StoredGroupType(group->typeId);
        if (!typeId) {
            continue;  // the execution page has no tab for it; the import logs it
        }
        // With finds skipped, this set stands in for the database. Two groups of code 34 both map
        // to 2: the first inserts, the second sees 2 in the set and updates, so the last one wins.
        bool stored = written.contains(*typeId);
        if (!answerFromWrites) {
            dm->adoqFindEvnt.setInteger(u"prgid"_qs, id);
            dm->adoqFindEvnt.setInteger(u"typeid"_qs, *typeId);
            stored = !QueryRead(dm->adoqFindEvnt)->eof();
        }
        written.insert(*typeId);
        // The update rewrites every row of the programme with this code.
        Command& c = stored ? dm->adocEvntUpd : dm->adocEvntIns;
        c.setInteger(u"prgid"_qs, id);
        c.setInteger(u"typeid"_qs, *typeId);
        c.setBoolean(u"need"_qs, group->need);
        c.setDay(u"pfrom"_qs, group->periodFrom);
        c.setDay(u"pto"_qs, group->periodTo);
        c.setText(u"execut"_qs, group->executor);
        c.execute();
    }
}

void TPRG::SaveMo(bool answerFromWrites) {
    std::optional<qint32> rowId;  // one row per programme: none yet below a new one
    if (!answerFromWrites) {
        dm->adoqFindMo.setInteger(u"prgid"_qs, id);
        const QueryRead found(dm->adoqFindMo);
        if (!found->eof()) {
            rowId = found[u"id"_qs].asInteger();
        }
    }
    // Only the sender's columns: a distribution already made survives a re-import.
    Command& c = rowId ? dm->adocMoUpd : dm->adocMOins;
    c.setInteger(u"prgid"_qs, id);
    c.setText(u"send_mo"_qs, senderName);
    c.setDay(u"enddt"_qs, endDate);
    // Only the update is given the row's own id; the insert has none yet.
    if (rowId) {
        c.setInteger(u"id"_qs, *rowId);
    }
    c.execute();
}

}  // namespace korvel
