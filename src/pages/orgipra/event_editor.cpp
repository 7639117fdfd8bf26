#include "pages/orgipra/event_editor.h"

#include "data/dm.h"
#include "pages/executors/executor_list.h"
#include "pages/flow_layout.h"
#include "pages/layout_helpers.h"
#include "pages/orgipra/date_checks.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/editor_rights.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/required_fields.h"
#include "pages/search_combo.h"
#include "platform/action.h"
#include "records/event_detail.h"
#include "records/org.h"
#include "records/prg.h"
#include "records/query_read.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

QLabel* caption(QWidget* parent, const QString& text) {
    return new QLabel(text, parent);
}

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// How a combo of the editor is filled in: picked from its list, picked from its list
// found by typing, or typed freely with the list as suggestions.
enum class Entry { Pick, Search, Free };

// Either way it starts without a choice (a pick list would otherwise take its first item).
void fillCombo(QComboBox* combo, Entry entry, const QStringList& items) {
    if (entry != Entry::Search && IsSearchedByTyping(combo))
        StopSearchByTyping(combo);  // free text keeps what is typed
    combo->clear();
    combo->addItems(items);
    if (entry == Entry::Search) {
        if (!IsSearchedByTyping(combo))
            SearchByTyping(combo);
    } else {
        combo->setEditable(entry == Entry::Free);
        if (entry == Entry::Free)
            combo->setInsertPolicy(QComboBox::NoInsert);
    }
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

}  // namespace

EventEditor::EventEditor(OrgIpraPage& page, Shell& shell) : QFrame(&page), page_(page) {
    setObjectName(u"pEvnt"_qs);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    buildControls();
    // The connections use the control pointers, so this must follow buildControls.
    connectHandlers();
    hide();
    // Both fields start as pick lists once the lists they offer are loaded.
    shell.addSetUp(SetUpStep::EditorExecutorMode, [this] { chbExManClick(); });
    shell.addSetUp(SetUpStep::EditorNameMode, [this] { chbEvManClick(); });
}

EventEditor::~EventEditor() = default;

void EventEditor::buildControls() {
    // The controls scroll inside the panel when the page is too low for them.
    body_ = new QWidget;
    auto* area = new QScrollArea(this);
    area->setObjectName(u"sbEvnt"_qs);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body_);
    keepWrappedLabelsWhole(body_);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(2, 2, 2, 2);
    frame->addWidget(area);

    lEvntDesc = named(new QLabel(body_), u"lEvntDesc"_qs);
    lEvntDesc->setWordWrap(true);
    QFont heading = lEvntDesc->font();
    heading.setBold(true);
    lEvntDesc->setFont(heading);

    cbEvName = named(new QComboBox(body_), u"cbEvName"_qs);
    fitLongItems(cbEvName);
    spbEvName = named(new QToolButton(body_), u"spbEvName"_qs);
    spbEvName->setText(u"+"_qs);
    spbEvName->setToolTip(u"Добавить мероприятие в справочник"_qs);
    chbEvMan = named(new QCheckBox(u"Ввести вручную"_qs, body_), u"chbEvMan"_qs);
    lEvNameHint = named(new QLabel(body_), u"lEvNameHint"_qs);
    lEvNameHint->setWordWrap(true);
    lEvNameHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lEvNameHint->hide();
    dtEvExDate = named(new DateEdit(body_), u"dtEvExDate"_qs);
    cbEvExecut = named(new QComboBox(body_), u"cbEvExecut"_qs);
    fitLongItems(cbEvExecut);
    chbExMan = named(new QCheckBox(u"Ввести вручную"_qs, body_), u"chbExMan"_qs);
    cbEvRes = named(new QComboBox(body_), u"cbEvRes"_qs);
    cbEvRes->setEditable(false);
    fitLongItems(cbEvRes);
    chbResVar = named(new QCheckBox(u"Другой вариант"_qs, body_), u"chbResVar"_qs);
    mEvRes = named(new QPlainTextEdit(body_), u"mEvRes"_qs);
    mEvRes->setReadOnly(true);
    mEvNote = named(new LimitedMemo(kNoteLength, body_), u"mEvNote"_qs);
    mEvNote->setSingleLine(true);
    mEvRes->setFixedHeight(2 * mEvRes->fontMetrics().lineSpacing() + 14);

    bEvCanc = named(new QPushButton(u"Отменить"_qs, body_), u"bEvCanc"_qs);
    bEvSave = named(new QPushButton(u"Сохранить"_qs, body_), u"bEvSave"_qs);
    bEvEnd = named(new QPushButton(u"Закрыть/отправить"_qs, body_), u"bEvEnd"_qs);
    bEvEnd->setToolTip(u"После закрытия и отправки\nредактирование мероприятия невозможно"_qs);
    bEvDel = named(new QPushButton(u"Удалить"_qs, body_), u"bEvDel"_qs);

    auto* column = new QVBoxLayout(body_);
    column->addWidget(lEvntDesc);
    column->addWidget(caption(body_, u"Мероприятие"_qs));
    auto* name = new QHBoxLayout;
    name->addWidget(cbEvName, 1);
    name->addWidget(spbEvName);
    column->addLayout(name);
    column->addWidget(chbEvMan);
    column->addWidget(lEvNameHint);
    column->addWidget(caption(body_, u"Дата выполнения"_qs));
    auto* date = new QHBoxLayout;
    date->addWidget(dtEvExDate, 2);
    date->addStretch(1);
    column->addLayout(date);
    column->addWidget(caption(body_, u"Исполнитель мероприятия"_qs));
    column->addWidget(cbEvExecut);
    column->addWidget(chbExMan);
    column->addWidget(caption(body_, u"Результат"_qs));
    auto* result = new QHBoxLayout;
    result->addWidget(cbEvRes, 3);
    result->addWidget(chbResVar, 2);
    column->addLayout(result);
    column->addWidget(mEvRes);
    column->addWidget(caption(body_, u"Примечание"_qs));
    column->addWidget(mEvNote);
    // The reviewer's latest return of the event, apart from the organisation's own note.
    lEvReturn = named(new QLabel(body_), u"lEvReturn"_qs);
    lEvReturn->setWordWrap(true);
    lEvReturn->setStyleSheet(u"color: rgb(170, 0, 0);"_qs);
    lEvReturn->hide();
    column->addWidget(lEvReturn);
    auto* buttons = new FlowLayout(nullptr, 8);
    for (QPushButton* b : {bEvCanc, bEvSave, bEvEnd, bEvDel})
        buttons->addWidget(b);
    column->addLayout(buttons);
}

QSize EventEditor::wantedSize() const {
    // As designed, wider when the controls ask for it.
    const QMargins m = layout()->contentsMargins();
    // With the margins of 2 set in buildControls this comes to 2 + 2 + 4 = 8 pixels in each
    // direction.
    const QSize frame(m.left() + m.right() + 4, m.top() + m.bottom() + 4);
    // The width is settled first because the height of wrapped labels depends on it. A layout
    // whose height does not depend on its width answers heightForWidth with -1, and then the
    // minimum size hint is used.
    const int width = qMax(kDesignedWidth, body_->sizeHint().width());
    // The memos at their least height: the editor covers no more of the grid than it needs.
    const int height = body_->heightForWidth(width) > 0 ? body_->heightForWidth(width)
                                                        : body_->minimumSizeHint().height();
    return QSize(width, height) + frame;
}

void EventEditor::keyPressEvent(QKeyEvent* event) {
    // Esc leaves as «Отменить» does, from whichever control has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        runAction(this, [this] { bEvCancClick(); });
        event->accept();
        return;
    }
    // Enter saves a complete form («Сохранить», with its question); an incomplete one goes on
    // to the next field. The reviewer's save returns the event, which Enter never does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // In the date, Enter takes the typed date, as in any date field.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == dtEvExDate || dtEvExDate->isAncestorOf(focus)))
            return;
        if (!bEvSave->isEnabled() || (curOrg && curOrg->lvl == 8))
            return;
        if (CheckRequiredFields())
            runAction(this, [this] { bEvSaveClick(); });
        else
            focusNextChild();
        return;
    }
    QFrame::keyPressEvent(event);
}

void EventEditor::focusFirstField() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbEvName, dtEvExDate, cbEvExecut, cbEvRes, mEvNote})
        if (w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    bEvCanc->setFocus(Qt::OtherFocusReason);
}

void EventEditor::showNameHint() {
    // A pick list with nothing to pick: say why, and what to do or whom to ask.
    const bool none = !chbEvMan->isChecked() && DictionaryNames.isEmpty();
    if (!none) {
        lEvNameHint->hide();
        return;
    }
    const bool mayType = curOrg && curOrg->lvl >= 5;
    lEvNameHint->setText(
        mayType ? u"В справочнике нет мероприятий этой подгруппы. Отметьте «Ввести вручную», "
                  u"введите название и нажмите «+», чтобы добавить его в справочник."_qs
                : u"В справочнике нет мероприятий этой подгруппы, поэтому записать мероприятие "
                  u"нельзя. Добавить названия в справочник может проверяющий (уровень доступа "
                  u"8) или администратор (уровень 10): обратитесь к ним."_qs);
    lEvNameHint->show();
}

// The check boxes' clicked and the combo's activated come from the user alone, so setChecked or
// setCurrentIndex in code does not start these handlers. dayChanged differs: setDay emits it too,
// which is why dtEvExDateChange has guards of its own.
void EventEditor::connectHandlers() {
    connect(chbEvMan, &QCheckBox::clicked, this, action(this, [this] { chbEvManClick(); }));
    connect(chbExMan, &QCheckBox::clicked, this, action(this, [this] { chbExManClick(); }));
    connect(chbResVar, &QCheckBox::clicked, this, action(this, [this] { chbResVarClick(); }));
    // Picking a result leaves the typed-result mode first, then shows the full name.
    connect(cbEvRes, &QComboBox::activated, this, action(this, [this] {
                // Leaving the typed mode clears mEvRes, so in the opposite order the full name
                // would be wiped as soon as it was shown.
                cbEvResClick();
                cbEvResChange();
            }));
    connect(dtEvExDate, &DateEdit::dayChanged, this, action(this, [this] { dtEvExDateChange(); }));
    connect(bEvSave, &QPushButton::clicked, this, action(this, [this] { bEvSaveClick(); }));
    connect(bEvEnd, &QPushButton::clicked, this, action(this, [this] { bEvEndClick(); }));
    connect(bEvDel, &QPushButton::clicked, this, action(this, [this] { bEvDelClick(); }));
    connect(bEvCanc, &QPushButton::clicked, this, action(this, [this] { bEvCancClick(); }));
    connect(spbEvName, &QToolButton::clicked, this, action(this, [this] { spbEvNameClick(); }));
}

void EventEditor::setMode(QCheckBox* box, bool ticked) {
    // Ticking a box already ticked changes nothing, so the typed text stays; unticking
    // always reloads the pick list, which may have been read again since.
    if (ticked && box->isChecked())
        return;
    // setChecked does not emit clicked, so the handler that goes with the box is called by hand.
    // The last branch stands for chbResVar.
    box->setChecked(ticked);
    if (box == chbEvMan)
        chbEvManClick();
    else if (box == chbExMan)
        chbExManClick();
    else
        chbResVarClick();
}

void EventEditor::chbEvManClick() {
    if (!chbEvMan->isChecked()) {
        fillCombo(cbEvName, Entry::Pick, DictionaryNames);
        return;
    }
    const QStringList used =
        CurrentEvent ? LoadUsedNames(CurrentEvent->typeId, CurrentEvent->subtypeId) : QStringList();
    fillCombo(cbEvName, Entry::Free, used);
}

void EventEditor::chbExManClick() {
    if (chbExMan->isChecked())
        fillCombo(cbEvExecut, Entry::Free, LoadUsedExecutors());
    else
        fillCombo(cbEvExecut, Entry::Search, ExecutorNames);
}

void EventEditor::chbResVarClick() {
    if (chbResVar->isChecked()) {
        // Changing the index in code does not emit activated, so cbEvResChange is called directly.
        // With index -1 it empties mEvRes, and typing starts from a blank memo.
        cbEvRes->setCurrentIndex(-1);
        cbEvResChange();
        mEvRes->setReadOnly(false);
    } else {
        // The choice in cbEvRes is left alone here, because this branch also runs just after the
        // user has picked a result.
        mEvRes->setReadOnly(true);
        mEvRes->clear();
    }
}

void EventEditor::cbEvResChange() {
    const int item = cbEvRes->currentIndex();
    const QList<int>& ids = page_.ResultIds;
    // ResultIds is read by the combo's position. No selection (-1) or a position past the end of
    // the list gives an empty memo instead of an out-of-range access.
    mEvRes->setPlainText(item >= 0 && item < ids.size() ? ShowResultName(ids[item]) : QString());
}

void EventEditor::cbEvResClick() {
    if (chbResVar->isChecked())
        setMode(chbResVar, false);
}

void EventEditor::dtEvExDateChange() {
    // Only a date entered into an open editor is checked; emptying it needs no check, and
    // the corrections below are checked within the cascade itself.
    if (!CurrentEvent || settingDate_ || dtEvExDate->isEmpty())
        return;
    // Missing data leaves the defaults in place. Without a group both period ends are kNoDate,
    // which turns off the two period rules; without a case the issue date is day 0, which no later
    // date breaks.
    DateLimits limits;
    if (const TEventGroup* g = page_.CurrentGroup) {
        limits.periodFrom = g->periodFrom;
        limits.periodTo = g->periodTo;
    }
    if (page_.CurrentCase)
        limits.issueDate = page_.CurrentCase->issueDate;
    // The setDay calls below emit dayChanged and would lead back into this method; the flag makes
    // that nested call return at once. The rollback restores it on leaving the scope, even through
    // an exception.
    const QScopedValueRollback correcting(settingDate_, true);
    // The corrections are all worked out from the entered day before the first message appears.
    // Each message is shown while the field still holds the previous date, and then the date
    // moves.
    for (const DateCorrection& c : DateCorrections(dtEvExDate->day(), limits)) {
        Dialogs::refuse(this, c.message);
        dtEvExDate->setDay(c.corrected);
    }
}

// Enabling mEvRes does not by itself allow typing: its read-only flag is set separately by
// chbResVarClick.
void EventEditor::SetEditorEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbEvName, spbEvName, dtEvExDate, cbEvExecut, cbEvRes,
                                         mEvRes, mEvNote, bEvSave, bEvEnd, bEvDel})
        w->setEnabled(on);
    // Without a current organisation the level passed is -1, below the required 5, so the boxes
    // stay off. Level 0 can have an enabled editor and still not change the modes.
    const bool boxes = ModeBoxesEnabled(curOrg ? curOrg->lvl : -1, on);
    for (QCheckBox* box : {chbEvMan, chbExMan, chbResVar})
        box->setEnabled(boxes);
    // Cancelling stays possible in a disabled editor, so a user who may just look can leave it.
    bEvCanc->setEnabled(true);
}

// The values are assigned by position, so their order must follow the fields of RequiredTexts. An
// unset date contributes an empty text.
RequiredTexts EventEditor::requiredTexts() const {
    return {cbEvName->currentText(), dtEvExDate->text(), cbEvExecut->currentText(),
            cbEvRes->currentText(), mEvRes->toPlainText()};
}

bool EventEditor::CheckRequiredFields() const {
    return RequiredFieldsFilled(requiredTexts());
}

// The id goes into the query's parameter before the rows are read. An id without a row gives an
// empty name, which cbEvResChange shows as a blank memo.
QString EventEditor::ShowResultName(int resultId) const {
    dm->adoqFindRes.setInteger(u"id"_qs, resultId);
    QueryRead q(dm->adoqFindRes);
    return q->eof() ? QString() : q[u"name"_qs].asString();
}

}  // namespace korvel
