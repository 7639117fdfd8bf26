// The event editor's ways in and out: opening on an event, saving, closing and sending
// (accepting), deleting, leaving, and adding a typed name to the dictionary.
#include "data/errors.h"
#include "pages/changed_row.h"
#include "pages/executors/executor_list.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/editor_rights.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/id_lookup.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/required_fields.h"
#include "platform/dialogs.h"
#include "records/event_detail.h"
#include "records/event_types.h"
#include "records/event_return.h"
#include "records/org.h"
#include "records/prg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvel {

namespace {

int signedInLevel() {
    return curOrg ? curOrg->lvl : -1;  // nobody signed in may change nothing
}

// Blanks count as empty, so copyPanelIntoEvent keeps the stored value for a field that holds only
// spaces.
bool shows(const QString& text) {
    return !text.trimmed().isEmpty();
}

// The id at the chosen position of a pick list, 0 when nothing is chosen.
int idAt(const QList<int>& ids, int item) {
    return item >= 0 && item < ids.size() ? ids[item] : 0;
}

}  // namespace

// Loads the pick list, finds the group, then fills the controls from a stored event or a new one.
// Without a current case it returns before touching anything.
void EventEditor::OpenEventEditor(int eventId, int prgId, int subtypeId, int type) {
    TPRG* c = page_.CurrentCase.get();
    if (!c)
        return;
    LoadTypedDictionary(type, subtypeId);
    // Refills the name combo from the list just loaded. Positions in the combo and in
    // DictionaryIds must match, so each load is followed by this call.
    chbEvManClick();
    page_.CurrentGroup = nullptr;
    // Stays null when the case has no group of this type; the date checks then run without the
    // period limits.
    for (const auto& g : c->eventGroups)
        if (g->typeId == type)
            page_.CurrentGroup = g.get();
    if (eventId != 0) {
        const TEventDetail* stored = nullptr;
        for (const auto& e : c->eventDetails)
            if (e->id == eventId)
                stored = e.get();
        if (!stored)
            throw Error(u"Мероприятие %1 не найдено: обновите список мероприятий"_qs.arg(eventId));
        // Set before the mode handlers run, because typed-name mode reads the type and subtype of
        // CurrentEvent for its suggestions.
        CurrentEvent = std::make_unique<TEventDetail>(*stored);
        if (CurrentEvent->subtypeId > 0 && subtypeId == 0) {
            // The whole type was shown: the event's own subtype decides its dictionary.
            LoadTypedDictionary(type, CurrentEvent->subtypeId);
            chbEvManClick();
            const int page = PageOfType(type);
            if (page >= 0) {
                // The subtype's position in the page's list is also its position in the combo; it
                // is checked against both ends before its text joins the heading.
                const int item = IndexOfId(page_.SubtypeIds[size_t(page)], CurrentEvent->subtypeId);
                QComboBox* subtypes = page_.eventTabs[size_t(page)]->cbSubType;
                if (item >= 0 && item < subtypes->count())
                    lEvntDesc->setText(lEvntDesc->text() + subtypes->itemText(item));
            }
        }
        showStoredEvent();
    } else {
        CurrentEvent = std::make_unique<TEventDetail>(prgId, type, subtypeId);
        // The organisation itself is the executor it proposes.
        setMode(chbExMan, false);
        // Chosen after setMode, whose refill of the combo clears the choice.
        cbEvExecut->setCurrentIndex(curOrg ? IndexOfId(ExecutorIds, curOrg->id) : -1);
    }
    // setMode leaves a box that is already ticked alone, so a stored typed name shown just above
    // survives this.
    if (type == 2 && subtypeId == 4)
        setMode(chbEvMan, true);  // these events start with a typed name
    // Comes last because the hint depends on the final name mode and on the dictionary loaded
    // last.
    showNameHint();
}

// For name, executor and result the mode is set before the value, since switching the mode clears
// the control. Typed text comes after the id, so it wins when a record holds both.
void EventEditor::showStoredEvent() {
    const TEventDetail e = *CurrentEvent;  // the controls' handlers must not see it change
    if (e.dictionaryId > 0) {
        setMode(chbEvMan, false);
        cbEvName->setCurrentIndex(IndexOfId(DictionaryIds, e.dictionaryId));
    }
    if (!e.name.isEmpty()) {
        setMode(chbEvMan, true);
        cbEvName->setEditText(e.name);
        cbEvName->lineEdit()->setCursorPosition(0);  // a long name shows from its start
    }
    if (e.doneDate > kNoDate)
        dtEvExDate->setDay(e.doneDate);  // the date checks run on it
    if (e.executorId > 0) {
        setMode(chbExMan, false);
        cbEvExecut->setCurrentIndex(IndexOfId(ExecutorIds, e.executorId));
    }
    if (!e.executorName.isEmpty()) {
        setMode(chbExMan, true);
        cbEvExecut->setEditText(e.executorName);
        cbEvExecut->lineEdit()->setCursorPosition(0);
    }
    if (e.resultId > 0) {
        setMode(chbResVar, false);
        cbEvRes->setCurrentIndex(IndexOfId(page_.ResultIds, e.resultId));
        // Setting the index from code does not emit activated, so the full name has to be fetched
        // by hand.
        cbEvResChange();
    }
    if (!e.resultText.isEmpty()) {
        setMode(chbResVar, true);
        mEvRes->setPlainText(e.resultText);
    }
    mEvNote->setPlainText(e.note);
    if (const TPRG* c = page_.CurrentCase.get()) {
        const auto r = c->eventReturns.constFind(e.id);
        if (r != c->eventReturns.cend()) {
            lEvReturn->setText(r->hint());
            lEvReturn->show();
        }
    }
}

void EventEditor::setOpenedAs(const QString& stateText, int subtypeChoice) {
    const int level = signedInLevel();
    bEvSave->setText(QString::fromUtf16(SaveCaption(level)));
    bEvEnd->setText(QString::fromUtf16(CloseCaption(level)));
    openedState_ = stateText.left(3);
    subtypeChoice_ = subtypeChoice;
    // Starts locked and unlocks only if the level may edit in this state; the cancel button works
    // in both cases.
    SetEditorEnabled(false);
    if (MayEditEvent(level, openedState_))
        SetEditorEnabled(true);
}

bool EventEditor::isEditable() const {
    return CurrentEvent && MayEditEvent(signedInLevel(), openedState_);
}

// Guards the handlers that write. It is silent when nothing is open and shows a refusal when the
// level lacks the right; after true, CurrentEvent is not null.
bool EventEditor::mayWrite() {
    if (!CurrentEvent)
        return false;  // nothing open
    if (isEditable())
        return true;
    Dialogs::refuse(this, u"Недостаточно прав для изменения мероприятия"_qs);
    return false;
}

// Keeps id and typed text exclusive: an event with dictionaryId 12 saved under a typed name ends
// with that name and dictionaryId 0. A blank name, executor or result leaves the event's old value
// in place.
void EventEditor::copyPanelIntoEvent() {
    TEventDetail& e = *CurrentEvent;
    if (shows(cbEvName->currentText())) {
        if (chbEvMan->isChecked()) {
            e.name = cbEvName->currentText();
            e.dictionaryId = 0;
        } else {
            e.dictionaryId = idAt(DictionaryIds, cbEvName->currentIndex());
            e.name.clear();
        }
    }
    // Date and note have no blank test, so emptying them does reach the event.
    e.doneDate = dtEvExDate->day();
    if (shows(cbEvExecut->currentText())) {
        if (chbExMan->isChecked()) {
            e.executorName = cbEvExecut->currentText();
            e.executorId = 0;
        } else {
            e.executorId = idAt(ExecutorIds, cbEvExecut->currentIndex());
            e.executorName.clear();
        }
    }
    // The memo is tested, not the combo, because it shows the result in both modes.
    if (shows(mEvRes->toPlainText())) {
        if (chbResVar->isChecked()) {
            e.resultId = 0;
            e.resultText = mEvRes->toPlainText();
        } else {
            e.resultId = idAt(page_.ResultIds, cbEvRes->currentIndex());
            e.resultText.clear();
        }
    }
    e.note = mEvNote->text();
    // Works from the state the event has now, which bEvEndClick may have just changed.
    e.state = quint8(SavedState(signedInLevel(), e.state));
}

bool EventEditor::returnWithReason() {
    const std::optional<QString> reason =
        Dialogs::askText(this, u"Отклонить мероприятие"_qs, u"Причина возврата"_qs);
    if (!reason)
        return false;
    if (const auto refusal = ReturnReasonRefusal(*reason)) {
        Dialogs::refuse(this, *refusal);
        return false;
    }
    // Only the state and the reason: the organisation's fields stay as it wrote them.
    if (!ReturnEvent(*CurrentEvent, page_.CaseResponsibleOrgId, reason->trimmed()))
        RefuseChangedRow(this);
    // Also true when the row had changed meanwhile: the caller then closes the editor, and the
    // refill shows the current row.
    return true;
}

void EventEditor::bEvSaveClick() {
    saveAsking(QString::fromUtf16(SaveQuestion(signedInLevel())));
}

// Answering no to the question closes the editor without writing. It stays open only when a return
// was confirmed but its reason was cancelled or refused.
void EventEditor::saveAsking(const QString& question) {
    if (!mayWrite())
        return;
    if (ReturnsEvent(signedInLevel(), CurrentEvent->state)) {
        if (Dialogs::ask(this, question) && !returnWithReason())
            return;  // the editor stays open: nothing was written
        bEvCancClick();
        return;
    }
    if (Dialogs::ask(this, question)) {
        copyPanelIntoEvent();
        if (!CurrentEvent->Save(page_.CaseResponsibleOrgId))
            RefuseChangedRow(this);  // the refill below shows the row as it is now
    }
    bEvCancClick();
}

void EventEditor::bEvEndClick() {
    if (!mayWrite())
        return;
    if (!CheckRequiredFields()) {
        // The event keeps its state: a later save stores it unchanged.
        Dialogs::refuse(this, RequiredFieldsMessage(MissingRequiredFields(requiredTexts())));
        return;
    }
    // Changes only the editor's copy. If the question is declined, bEvCancClick drops that copy
    // and the stored event keeps its state.
    CurrentEvent->state = quint8(ClosingState(signedInLevel()));
    saveAsking(QString::fromUtf16(CloseQuestion(signedInLevel())));
}

void EventEditor::bEvDelClick() {
    // Tested before mayWrite, so a level that may not delete gets no message.
    if (!CurrentEvent || !MayDeleteEvent(signedInLevel()))
        return;  // the reviewer deletes nothing
    if (!mayWrite())
        return;
    // Unlike a declined save, a declined deletion leaves the editor open with its contents.
    if (!Dialogs::askDestructive(this, QString::fromUtf16(kDeleteEventQuestion)))
        return;
    if (!CurrentEvent->Delete(page_.CaseResponsibleOrgId))
        RefuseChangedRow(this);
    bEvCancClick();
}

void EventEditor::spbEvNameClick() {
    if (!mayWrite())
        return;
    // The result is not needed: the combo keeps the typed text, and a later save still stores it
    // as a name with dictionaryId 0.
    AddTypedName(this, cbEvName->currentText(), chbEvMan->isChecked(), CurrentEvent->typeId,
                 CurrentEvent->subtypeId);
}

void EventEditor::bEvCancClick() {
    if (CurrentEvent) {
        const int type = CurrentEvent->typeId;
        const int subtype = CurrentEvent->subtypeId;
        // The narrow refill needs both a subtype on the event and a choice on the page: subtype 4
        // with choice -1 refills the whole type.
        if (subtype > 0 && subtypeChoice_ >= 0)
            page_.FillEventGridBySubtype(type, subtype);
        else
            page_.FillEventGrid(type);
        CurrentEvent.reset();
    }
    // Follows the refill, because the grid fill loads the whole dictionary and the name combo is
    // filled from it here.
    resetPanel();
    hide();
    SetEditorEnabled(true);
    // Called last, when the event is gone and isOpen already answers false.
    page_.editorClosed();
}

void EventEditor::resetPanel() {
    cbEvName->setCurrentIndex(-1);
    cbEvName->setEditText(QString());
    // setChecked does not emit clicked, the signal the handlers listen to, so the handler is
    // called on the next line.
    chbEvMan->setChecked(false);
    chbEvManClick();
    cbEvExecut->setCurrentIndex(-1);
    cbEvExecut->setEditText(QString());
    chbExMan->setChecked(false);
    chbExManClick();
    cbEvRes->setCurrentIndex(-1);
    // Unticks the typed-result box if it was ticked, which also makes the memo read-only again.
    cbEvResClick();
    mEvRes->clear();
    mEvNote->clear();
    lEvReturn->clear();
    lEvReturn->hide();
    dtEvExDate->clear();
    lEvNameHint->hide();
    openedState_.clear();
    subtypeChoice_ = -1;
}

}  // namespace korvel
