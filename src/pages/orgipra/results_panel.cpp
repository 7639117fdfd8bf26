/*
 * Shows and edits two kinds of stored rows of one IPRA: the result of the open event group and the
 * outcome of the whole IPRA. showCase sets the case and loads its rows, showGroup then picks the
 * group, and the fields are filled from those loaded copies. A button press builds a row from the
 * stored copy and the fields, passes it through pressRow, and afterPress reads everything again
 * once a write was tried. The signed-in level decides which fields and buttons are enabled and
 * whether a press saves, sends, returns or accepts.
 */
#include "pages/orgipra/results_panel.h"

#include "pages/changed_row.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/editor_rights.h"
#include "pages/orgipra/result_reasons_dialog.h"
#include "pages/reports/bureau_preview.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/ipra_states.h"
#include "records/org.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace korvel {

namespace {

// Without a signed-in organisation the level is -1, which matches none of the levels tested below.
int signedInLevel() {
    return curOrg ? curOrg->lvl : -1;
}

// The state text the editor's rights go by: empty for nothing stored yet.
QString stateText(std::optional<int> state) {
    // A stored state 0 gives "0", not an empty text, so it stays distinct from a row that does not
    // exist yet.
    return state ? QString::number(*state) : QString();
}

// Returns the widget with its own type, so a member can be created, named and assigned in one
// expression.
template <class W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// Builds the controls once. The save and end buttons get their captions only in showCase, because
// these depend on the level, and the panel stays hidden until then.
ResultsPanel::ResultsPanel(QWidget* parent) : QGroupBox(u"Результат и итог ИПРА"_qs, parent) {
    setObjectName(u"pResults"_qs);
    lGrpTitle = named(new QLabel(this), u"lGrpTitle"_qs);
    cbGrpRes = named(new QComboBox(this), u"cbGrpRes"_qs);
    dtGrpRes = named(new DateEdit(this), u"dtGrpRes"_qs);
    eGrpNote = named(new QLineEdit(this), u"eGrpNote"_qs);
    eGrpNote->setMaxLength(kResultNoteLength);
    eGrpNote->setPlaceholderText(u"Комментарий"_qs);
    lGrpState = named(new QLabel(this), u"lGrpState"_qs);
    lGrpReturn = named(new QLabel(this), u"lGrpReturn"_qs);
    bGrpSave = named(new QPushButton(this), u"bGrpSave"_qs);
    bGrpEnd = named(new QPushButton(this), u"bGrpEnd"_qs);
    cbRecover = named(new QComboBox(this), u"cbRecover"_qs);
    cbCompens = named(new QComboBox(this), u"cbCompens"_qs);
    // The code travels as item data beside its text: showOutcome finds the item by it and
    // outcomeInPanel reads it back, so the wording can change without touching stored rows.
    for (const QString& code : OutcomeCodes()) {
        cbRecover->addItem(OutcomeText(code), code);
        cbCompens->addItem(OutcomeText(code), code);
    }
    eOutNote = named(new QLineEdit(this), u"eOutNote"_qs);
    eOutNote->setMaxLength(kResultNoteLength);
    eOutNote->setPlaceholderText(u"Комментарий"_qs);
    lOutState = named(new QLabel(this), u"lOutState"_qs);
    lOutReturn = named(new QLabel(this), u"lOutReturn"_qs);
    bOutSave = named(new QPushButton(this), u"bOutSave"_qs);
    bOutEnd = named(new QPushButton(this), u"bOutEnd"_qs);
    for (QLabel* l : {lGrpReturn, lOutReturn}) {
        l->setWordWrap(true);
        l->setStyleSheet(u"color: rgb(170, 0, 0);"_qs);
    }

    // A column, as the case's other panels beside the list: narrow, scrolling when short.
    auto* outcomeTitle = new QLabel(u"Итог ИПРА"_qs, this);
    auto* recoverLabel = new QLabel(u"Восстановление нарушенных функций"_qs, this);
    auto* compensLabel = new QLabel(u"Компенсация утраченных функций"_qs, this);
    compensLabel->setToolTip(u"Достижение компенсации утраченных либо отсутствующих функций"_qs);
    QFont bold = outcomeTitle->font();
    bold.setBold(true);
    outcomeTitle->setFont(bold);
    lGrpTitle->setFont(bold);
    bReasons = named(new QPushButton(u"Причины невыполнения…"_qs, this), u"bReasons"_qs);
    bBureau = named(new QPushButton(u"Документ для бюро…"_qs, this), u"bBureau"_qs);
    bBureau->setToolTip(
        u"Сведения о выполнении мероприятий для бюро медико-социальной "
        "экспертизы: просмотр и печать"_qs);
    // Only the first widget receives the stretch. With 1, as for eOutNote and lOutState, the note
    // takes the spare width and the state label keeps its own; with 0 no widget is favoured.
    const auto line = [this](std::initializer_list<QWidget*> widgets, int stretchFirst) {
        auto* row = new QHBoxLayout;
        int i = 0;
        for (QWidget* w : widgets)
            row->addWidget(w, i++ == 0 ? stretchFirst : 0);
        return row;
    };
    auto* column = new QVBoxLayout(this);
    column->addWidget(lGrpTitle);
    column->addWidget(cbGrpRes);
    column->addLayout(line({dtGrpRes, lGrpState}, 0));
    column->addWidget(eGrpNote);
    column->addWidget(lGrpReturn);
    auto* groupButtons = line({bGrpSave, bGrpEnd}, 0);
    // A stretch put in front pushes the two buttons to the right edge.
    groupButtons->insertStretch(0, 1);
    column->addLayout(groupButtons);
    column->addWidget(outcomeTitle);
    column->addWidget(recoverLabel);
    column->addWidget(cbRecover);
    column->addWidget(compensLabel);
    column->addWidget(cbCompens);
    column->addLayout(line({eOutNote, lOutState}, 1));
    column->addWidget(lOutReturn);
    auto* outcomeButtons = line({bOutSave, bOutEnd}, 0);
    outcomeButtons->insertStretch(0, 1);
    column->addLayout(outcomeButtons);
    column->addWidget(bReasons);
    column->addWidget(bBureau);
    // The width no longer follows the longest item, so a long reason name cannot widen the narrow
    // column.
    for (QComboBox* c : {cbGrpRes, cbRecover, cbCompens})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    connect(bGrpSave, &QPushButton::clicked, this, action(this, [this] { bGrpSaveClick(); }));
    connect(bGrpEnd, &QPushButton::clicked, this, action(this, [this] { bGrpEndClick(); }));
    connect(bOutSave, &QPushButton::clicked, this, action(this, [this] { bOutSaveClick(); }));
    connect(bOutEnd, &QPushButton::clicked, this, action(this, [this] { bOutEndClick(); }));
    connect(bReasons, &QPushButton::clicked, this, action(this, [this] { bReasonsClick(); }));
    connect(bBureau, &QPushButton::clicked, this, action(this, [this] { bBureauClick(); }));
    hide();
}

// Changes the case but not typeId_, so the caller must follow with showGroup for the group now
// open; until then the result fields go by the former type. The reasons are read again here, which
// lets bReasonsClick use this method to pick up an edited dictionary.
void ResultsPanel::showCase(int prgId, int responsibleOrgId, QList<int> prescribedTypes) {
    prgId_ = prgId;
    responsibleOrgId_ = responsibleOrgId;
    prescribed_ = std::move(prescribedTypes);
    reasons_ = ReasonDictionary::results().load();
    cbGrpRes->clear();
    // Item data 0 stands for "done" and a reason's item carries its id; showResult and
    // resultInPanel both rely on this coding.
    cbGrpRes->addItem(u"Выполнено"_qs, 0);
    for (const Reason& r : reasons_) {
        cbGrpRes->addItem(r.name, r.id);
        if (r.id == kRefusedIpraReason)
            cbGrpRes->setItemData(cbGrpRes->count() - 1,
                                  u"Принятый проверяющим, такой результат закрывает ИПРА: она "
                                  "уходит из рабочих списков и остаётся в отчётах и сведениях для "
                                  "бюро"_qs,
                                  Qt::ToolTipRole);
    }
    const int level = signedInLevel();
    for (QPushButton* b : {bGrpSave, bOutSave})
        b->setText(QString::fromUtf16(SaveCaption(level)));
    bGrpEnd->setText(level == 8 ? u"Принять"_qs : u"Отправить"_qs);
    bOutEnd->setText(bGrpEnd->text());
    bReasons->setVisible(level == 10);
    reload();
    show();
}

// open() does not block, so the caller gets the dialog while it is still on screen. It deletes
// itself on closing, so the pointer must not be kept beyond that. Levels other than 10 get
// nullptr.
ResultReasonsDialog* ResultsPanel::bReasonsClick() {
    if (signedInLevel() != 10)
        return nullptr;
    auto* dialog = new ResultReasonsDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The panel's choice follows the dictionary as it was left.
    connect(dialog, &QDialog::finished, this, action(this, [this] {
                const int type = typeId_;
                // The list of types is passed by value, so showCase moves from a copy and not from
                // the member it assigns to. Entries not yet saved in the panel give way to the
                // stored rows.
                showCase(prgId_, responsibleOrgId_, prescribed_);
                showGroup(type);
            }));
    dialog->open();
    return dialog;
}

// Covers only the IPRA shown, with today as the reference day.
std::vector<BureauDocument> ResultsPanel::bureauDocuments() {
    return ReadBureauForScreen(this, BureauSelectionOfIpra(prgId_, Today()));
}

void ResultsPanel::bBureauClick() {
    const std::vector<BureauDocument> documents = bureauDocuments();
    if (documents.empty()) {
        Dialogs::inform(this,
                        u"ИПРА ещё не готова к отправке в бюро: нужны принятые результаты "
                        "всех назначенных групп и принятый итог"_qs);
        return;
    }
    PreviewBureauDocuments(this, documents);
}

// Works on the rows already loaded, without reading the database. Unsaved entries of the previous
// group are dropped, while the outcome fields keep theirs.
void ResultsPanel::showGroup(int typeId) {
    typeId_ = typeId;
    showResult();
}

// All three reads come before the display, since the result and the outcome both take their return
// hint from returns_.
void ResultsPanel::reload() {
    results_ = LoadGroupResults(prgId_);
    outcome_ = LoadOutcome(prgId_);
    returns_ = LoadResultReturns(prgId_);
    showResult();
    showOutcome();
}

// The fields are emptied first and filled only if a stored row matches the open type, so a group
// without a result never shows the values of the one before it.
void ResultsPanel::showResult() {
    const bool prescribed = prescribed_.contains(typeId_);
    lGrpTitle->setText(prescribed ? u"Результат по группе"_qs
                                  : u"Группа не назначена: результат не нужен"_qs);
    std::optional<int> state;
    cbGrpRes->setCurrentIndex(-1);
    dtGrpRes->clear();
    eGrpNote->clear();
    for (const GroupResult& r : results_) {
        if (r.typeId != typeId_)
            continue;
        state = r.state;
        // A done row selects the item with data 0, a row with reason 5 the item with data 5. A
        // reason that is not in the list gives -1 and leaves the combo blank.
        cbGrpRes->setCurrentIndex(cbGrpRes->findData(r.done ? 0 : r.reasonId));
        dtGrpRes->setDay(r.date);
        eGrpNote->setText(r.note);
    }
    lGrpState->setText(state ? EventStateName(*state) : QString());
    const auto ret = returns_.constFind(typeId_);
    lGrpReturn->setText(ret == returns_.cend() ? QString() : ret->hint());
    lGrpReturn->setVisible(ret != returns_.cend());
    const int level = signedInLevel();
    const bool editable = prescribed && MayEditEvent(level, stateText(state));
    // The reviewer (level 8) judges a result but cannot alter it, so the fields stay locked even
    // where the buttons are enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{cbGrpRes, dtGrpRes, eGrpNote})
        w->setEnabled(editable && level != 8);
    // state is tested for presence, not value: a stored state 0 counts. With level 8 and no stored
    // row both buttons are off; with level 0 and an editable group both are on, stored row or not;
    // level 10 can at most save.
    bGrpSave->setEnabled(editable && (level != 8 || state));
    bGrpEnd->setEnabled(editable && (level == 0 || (level == 8 && state)));
}

void ResultsPanel::showOutcome() {
    std::optional<int> state;
    cbRecover->setCurrentIndex(-1);
    cbCompens->setCurrentIndex(-1);
    eOutNote->clear();
    if (outcome_) {
        state = outcome_->state;
        cbRecover->setCurrentIndex(cbRecover->findData(outcome_->recover));
        cbCompens->setCurrentIndex(cbCompens->findData(outcome_->compens));
        eOutNote->setText(outcome_->note);
    }
    lOutState->setText(state ? EventStateName(*state) : QString());
    // Returns are keyed by group type, and key 0 holds the return of the outcome.
    const auto ret = returns_.constFind(0);
    lOutReturn->setText(ret == returns_.cend() ? QString() : ret->hint());
    lOutReturn->setVisible(ret != returns_.cend());
    const int level = signedInLevel();
    // Unlike a group's result, the outcome depends on no prescribed type: the level and the state
    // alone decide.
    const bool editable = MayEditEvent(level, stateText(state));
    for (QWidget* w : std::initializer_list<QWidget*>{cbRecover, cbCompens, eOutNote})
        w->setEnabled(editable && level != 8);
    bOutSave->setEnabled(editable && (level != 8 || state));
    bOutEnd->setEnabled(editable && (level == 0 || (level == 8 && state)));
}

// Starts from the stored row, so that its id, state and other fields not shown here reach the
// statements unchanged; the panel's entries are then laid over it. A group without a stored row
// starts from a default one.
GroupResult ResultsPanel::resultInPanel() const {
    GroupResult r;
    for (const GroupResult& stored : results_)
        if (stored.typeId == typeId_)
            r = stored;
    r.prgId = prgId_;
    r.typeId = typeId_;
    // An empty combo must be told apart first: its currentData() is invalid and converts to 0,
    // which would read as done. So -1 gives not done and no reason, 0 gives done, and 7 gives not
    // done with reasonId 7.
    const int chosen = cbGrpRes->currentIndex() < 0 ? -1 : cbGrpRes->currentData().toInt();
    r.done = chosen == 0;
    r.reasonId = chosen > 0 ? chosen : 0;
    r.date = dtGrpRes->day();
    r.note = eGrpNote->text().trimmed();
    return r;
}

// Like resultInPanel, keeps the stored id and state. A combo with nothing picked yields an empty
// code.
IpraOutcome ResultsPanel::outcomeInPanel() const {
    IpraOutcome o = outcome_.value_or(IpraOutcome{});
    o.prgId = prgId_;
    o.recover = cbRecover->currentData().toString();
    o.compens = cbCompens->currentData().toString();
    o.note = eOutNote->text().trimmed();
    return o;
}

// Empty both when the user cancels and when the reason is refused; the caller then writes nothing.
std::optional<QString> ResultsPanel::askReason() {
    const auto reason = Dialogs::askText(this, u"Отклонить"_qs, u"Причина возврата"_qs);
    if (!reason)
        return std::nullopt;
    if (const auto refusal = ReturnReasonRefusal(*reason)) {
        // The refusal text speaks of an event, but here a result or an outcome is returned, so
        // that phrase is swapped in a copy of the text.
        Dialogs::refuse(this, QString(*refusal).replace(u"мероприятие не возвращено"_qs,
                                                        u"ничего не возвращено"_qs));
        return std::nullopt;
    }
    return reason->trimmed();
}

namespace {

// What a button does to a group's result or to the outcome: the two rows take the same
// steps, each through its own statements.
template <class Row>
struct RowSteps {
    // Empty when the row may be written, otherwise the text shown to the user.
    std::optional<QString> (*refusal)(const Row&);
    // The int in this and the next two steps is the organisation pressRow was given; false means
    // that the row had changed meanwhile.
    bool (*save)(const Row&, int);
    bool (*giveBack)(const Row&, int, const QString&);
    bool (*accept)(const Row&, int);
};

// The panel's four press handlers differ only in the row they build, the table they pass and the
// closing flag.
const RowSteps<GroupResult> kGroupSteps{GroupResultRefusal, SaveGroupResult, ReturnGroupResult,
                                        AcceptGroupResult};
const RowSteps<IpraOutcome> kOutcomeSteps{OutcomeRefusal, SaveOutcome, ReturnOutcome,
                                          AcceptOutcome};

// The reviewer returns (save) or accepts (end) a sent row; the others save it, or send it
// with the state their level closes with. Nothing: nothing was asked of the database;
// false: the row had changed meanwhile.
template <class Row>
std::optional<bool> pressRow(QWidget* panel, Row row, bool closing, int org,
                             const RowSteps<Row>& steps,
                             const std::function<std::optional<QString>()>& askReason) {
    const int level = signedInLevel();
    if (level == 8) {
        // A row that is not stored, or whose state is not 2, is passed over without a message,
        // even if its button was enabled.
        if (row.id == 0 || row.state != 2)
            return std::nullopt;
        if (closing)
            return steps.accept(row, org);
        // The reason is asked for only once the row is known to qualify, and cancelling leaves the
        // row as it was.
        const auto reason = askReason();
        if (!reason)
            return std::nullopt;
        return steps.giveBack(row, org, *reason);
    }
    // Sending passes the same check as saving, and before the state is touched.
    if (const auto refusal = steps.refusal(row)) {
        Dialogs::refuse(panel, *refusal);
        return std::nullopt;
    }
    // A plain save keeps the state the row came with. The row is a copy, so the panel's loaded one
    // does not change until reload.
    if (closing)
        row.state = ClosingState(level);
    return steps.save(row, org);
}

}  // namespace

// When nothing was written, the fields keep what the user typed, so the entry can be corrected.
// After a write, or one refused because the row had changed, the stored rows are shown again and
// the buttons follow their new state.
void ResultsPanel::afterPress(std::optional<bool> written) {
    if (!written)
        return;
    if (!*written)
        RefuseChangedRow(this);
    reload();
}

// For level 8 this button returns the result with a reason instead of saving it.
void ResultsPanel::bGrpSaveClick() {
    afterPress(pressRow(this, resultInPanel(), false, responsibleOrgId_, kGroupSteps,
                        [this] { return askReason(); }));
}

void ResultsPanel::bGrpEndClick() {
    afterPress(pressRow(this, resultInPanel(), true, responsibleOrgId_, kGroupSteps,
                        [this] { return askReason(); }));
}

void ResultsPanel::bOutSaveClick() {
    afterPress(pressRow(this, outcomeInPanel(), false, responsibleOrgId_, kOutcomeSteps,
                        [this] { return askReason(); }));
}

// Accepts the outcome at level 8; otherwise writes it with the level's closing state.
void ResultsPanel::bOutEndClick() {
    afterPress(pressRow(this, outcomeInPanel(), true, responsibleOrgId_, kOutcomeSteps,
                        [this] { return askReason(); }));
}

}  // namespace korvel
