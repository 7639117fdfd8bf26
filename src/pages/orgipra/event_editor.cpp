#include "pages/orgipra/event_editor.h"

#include "data/dm.h"
#include "pages/executors/executor_list.h"
#include "pages/orgipra/date_checks.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/editor_rights.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/required_fields.h"
#include "platform/action.h"
#include "records/event_detail.h"
#include "records/org.h"
#include "records/prg.h"
#include "records/query_read.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace korvel {

namespace {

QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 300) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

template <class W>
W* named(W* w, const QString& name, const QRect& at) {
    w->setObjectName(name);
    w->setGeometry(at);
    return w;
}

// A combo switched between a pick list and free text with suggestions; either way it
// starts without a choice (a pick list would otherwise take its first item).
void fillCombo(QComboBox* combo, bool freeText, const QStringList& items) {
    combo->setEditable(freeText);
    if (freeText)
        combo->setInsertPolicy(QComboBox::NoInsert);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    if (freeText)
        combo->setEditText(QString());
}

}  // namespace

EventEditor::EventEditor(OrgIpraPage& page, Shell& shell) : QFrame(&page), page_(page) {
    setObjectName(u"pEvnt"_qs);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(640, 470);
    buildControls();
    connectHandlers();
    hide();
    // Both fields start as pick lists once the lists they offer are loaded.
    shell.addSetUp(SetUpStep::EditorExecutorMode, [this] { chbExManClick(); });
    shell.addSetUp(SetUpStep::EditorNameMode, [this] { chbEvManClick(); });
}

EventEditor::~EventEditor() = default;

void EventEditor::buildControls() {
    lEvntDesc = named(new QLabel(this), u"lEvntDesc"_qs, QRect(8, 6, 620, 22));
    QFont heading = lEvntDesc->font();
    heading.setBold(true);
    lEvntDesc->setFont(heading);

    caption(this, u"Мероприятие"_qs, 8, 32);
    cbEvName = named(new QComboBox(this), u"cbEvName"_qs, QRect(8, 52, 580, 26));
    spbEvName = named(new QToolButton(this), u"spbEvName"_qs, QRect(594, 52, 36, 26));
    spbEvName->setText(u"+"_qs);
    spbEvName->setToolTip(u"Добавить мероприятие в справочник"_qs);
    chbEvMan =
        named(new QCheckBox(u"Ввести вручную"_qs, this), u"chbEvMan"_qs, QRect(8, 80, 300, 22));

    caption(this, u"Дата выполнения"_qs, 8, 106);
    dtEvExDate = named(new DateEdit(this), u"dtEvExDate"_qs, QRect(8, 126, 420, 26));

    caption(this, u"Исполнитель мероприятия"_qs, 8, 158);
    cbEvExecut = named(new QComboBox(this), u"cbEvExecut"_qs, QRect(8, 178, 622, 26));
    chbExMan =
        named(new QCheckBox(u"Ввести вручную"_qs, this), u"chbExMan"_qs, QRect(8, 206, 300, 22));

    caption(this, u"Результат"_qs, 8, 232);
    cbEvRes = named(new QComboBox(this), u"cbEvRes"_qs, QRect(8, 252, 360, 26));
    cbEvRes->setEditable(false);
    chbResVar =
        named(new QCheckBox(u"Другой вариант"_qs, this), u"chbResVar"_qs, QRect(380, 252, 250, 26));
    mEvRes = named(new QPlainTextEdit(this), u"mEvRes"_qs, QRect(8, 282, 622, 50));
    mEvRes->setReadOnly(true);

    caption(this, u"Примечание"_qs, 8, 338);
    mEvNote = named(new LimitedMemo(kNoteLength, this), u"mEvNote"_qs, QRect(8, 358, 622, 50));

    bEvCanc = named(new QPushButton(u"Отменить"_qs, this), u"bEvCanc"_qs, QRect(8, 426, 140, 32));
    bEvSave =
        named(new QPushButton(u"Сохранить"_qs, this), u"bEvSave"_qs, QRect(156, 426, 140, 32));
    bEvEnd = named(new QPushButton(u"Закрыть/отправить"_qs, this), u"bEvEnd"_qs,
                   QRect(304, 426, 180, 32));
    bEvEnd->setToolTip(u"После закрытия и отправки\nредактирование мероприятия невозможно"_qs);
    bEvDel = named(new QPushButton(u"Удалить"_qs, this), u"bEvDel"_qs, QRect(492, 426, 138, 32));
}

void EventEditor::connectHandlers() {
    connect(chbEvMan, &QCheckBox::clicked, this, action(this, [this] { chbEvManClick(); }));
    connect(chbExMan, &QCheckBox::clicked, this, action(this, [this] { chbExManClick(); }));
    connect(chbResVar, &QCheckBox::clicked, this, action(this, [this] { chbResVarClick(); }));
    // Picking a result leaves the typed-result mode first, then shows the full name.
    connect(cbEvRes, &QComboBox::activated, this, action(this, [this] {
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
        fillCombo(cbEvName, false, DictionaryNames);
        return;
    }
    const QStringList used =
        CurrentEvent ? LoadUsedNames(CurrentEvent->typeId, CurrentEvent->subtypeId) : QStringList();
    fillCombo(cbEvName, true, used);
}

void EventEditor::chbExManClick() {
    if (chbExMan->isChecked())
        fillCombo(cbEvExecut, true, LoadUsedExecutors());
    else
        fillCombo(cbEvExecut, false, ExecutorNames);
}

void EventEditor::chbResVarClick() {
    if (chbResVar->isChecked()) {
        cbEvRes->setCurrentIndex(-1);
        cbEvResChange();
        mEvRes->setReadOnly(false);
    } else {
        mEvRes->setReadOnly(true);
        mEvRes->clear();
    }
}

void EventEditor::cbEvResChange() {
    const int item = cbEvRes->currentIndex();
    const QList<int>& ids = page_.ResultIds;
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
    DateLimits limits;
    if (const TEventGroup* g = page_.CurrentGroup) {
        limits.periodFrom = g->periodFrom;
        limits.periodTo = g->periodTo;
    }
    if (page_.CurrentCase)
        limits.issueDate = page_.CurrentCase->issueDate;
    const QScopedValueRollback correcting(settingDate_, true);
    for (const DateCorrection& c : DateCorrections(dtEvExDate->day(), limits)) {
        Dialogs::refuse(this, c.message);
        dtEvExDate->setDay(c.corrected);
    }
}

void EventEditor::SetEditorEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbEvName, spbEvName, dtEvExDate, cbEvExecut, cbEvRes,
                                         mEvRes, mEvNote, bEvSave, bEvEnd, bEvDel})
        w->setEnabled(on);
    const bool boxes = ModeBoxesEnabled(curOrg ? curOrg->lvl : -1, on);
    for (QCheckBox* box : {chbEvMan, chbExMan, chbResVar})
        box->setEnabled(boxes);
    bEvCanc->setEnabled(true);
}

bool EventEditor::CheckRequiredFields() const {
    return RequiredFieldsFilled({cbEvName->currentText(), dtEvExDate->text(),
                                 cbEvExecut->currentText(), cbEvRes->currentText(),
                                 mEvRes->toPlainText()});
}

QString EventEditor::ShowResultName(int resultId) const {
    dm->adoqFindRes.setInteger(u"id"_qs, resultId);
    QueryRead q(dm->adoqFindRes);
    return q->eof() ? QString() : q[u"name"_qs].asString();
}

}  // namespace korvel
