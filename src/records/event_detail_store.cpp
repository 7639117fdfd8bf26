#include "records/event_detail.h"

#include "data/dm.h"

namespace korvel {

namespace {

// What an insert and an update both write.
void setContent(Command& c, const TEventDetail& e) {
    c.setText(u"name"_qs, e.name);
    c.setInteger(u"exid"_qs, e.executorId);
    c.setText(u"exname"_qs, e.executorName);
    c.setInteger(u"resid"_qs, e.resultId);
    c.setText(u"resdesc"_qs, e.resultText);
    c.setText(u"note"_qs, e.note);
    c.setDay(u"dt"_qs, e.doneDate);  // day 0 goes as 30.12.1899, never as NULL
    c.setInteger(u"state"_qs, e.state);
    c.setInteger(u"dicid"_qs, e.dictionaryId);
}

// The row as it was read, and the organisation the case was shown for.
void setSeen(Command& c, const TEventDetail& e, int responsibleOrgId) {
    c.setInteger(u"id"_qs, e.id);
    c.setInteger(u"seen_state"_qs, e.storedState);
    c.setDateTime(u"seen_udt"_qs, e.storedUdt);
    c.setInteger(u"resp_mo_id"_qs, responsibleOrgId);
}

}  // namespace

bool TEventDetail::Save(int responsibleOrgId) const {
    if (id != 0) {
        // Programme, type and subtype of a stored event never change.
        Command& c = dm->adocEvDetUpd;
        setContent(c, *this);
        setSeen(c, *this, responsibleOrgId);
        return c.executeCounted() == 1;
    }
    // The new row's id is not read back: the page reloads the events after every save.
    Command& c = dm->adocEvDetIns;
    setContent(c, *this);
    c.setInteger(u"prgid"_qs, prgId);
    c.setInteger(u"typeid"_qs, typeId);
    c.setInteger(u"stypeid"_qs, subtypeId);
    c.setInteger(u"resp_mo_id"_qs, responsibleOrgId);
    return c.executeCounted() == 1;
}

bool TEventDetail::Delete(int responsibleOrgId) const {
    if (id == 0)
        return true;  // never stored
    Command& c = dm->adocEvDetDel;
    setSeen(c, *this, responsibleOrgId);
    return c.executeCounted() == 1;
}

}  // namespace korvel
