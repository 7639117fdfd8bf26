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

}  // namespace

void TEventDetail::Save() const {
    if (id != 0) {
        // Programme, type and subtype of a stored event never change.
        Command& c = dm->adocEvDetUpd;
        setContent(c, *this);
        c.setInteger(u"id"_qs, id);
        c.execute();
        return;
    }
    // The new row's id is not read back: the page reloads the events after every save.
    Command& c = dm->adocEvDetIns;
    setContent(c, *this);
    c.setInteger(u"prgid"_qs, prgId);
    c.setInteger(u"typeid"_qs, typeId);
    c.setInteger(u"stypeid"_qs, subtypeId);
    c.execute();
}

void TEventDetail::Delete() const {
    if (id == 0)
        return;  // never stored
    dm->adocEvDetDel.setInteger(u"id"_qs, id);
    dm->adocEvDetDel.execute();
}

}  // namespace korvel
