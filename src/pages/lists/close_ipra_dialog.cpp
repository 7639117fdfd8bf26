/*
 * Collects a reason, a date and a comment and passes them to CloseIpra() for one IPRA. The
 * constructor builds and connects the widgets, then fills the combo through loadReasons(), which
 * runs again whenever the dictionary dialog ends. No input is judged here: a refusal returned by
 * CloseIpra() is shown and leaves the dialog open, and accept() is reached only without one.
 * Whoever listens to accepted can therefore take the closing as done.
 */
#include "pages/lists/close_ipra_dialog.h"

#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/result_reasons_dialog.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/ipra_close.h"
#include "records/org.h"
#include "records/reason_dictionary.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

CloseIpraDialog::CloseIpraDialog(int prgId, const QString& number, int reasonId, QWidget* parent)
    : QDialog(parent), prgId_(prgId) {
    setObjectName(u"fCloseIpra"_qs);
    setWindowTitle(u"Закрытие ИПРА"_qs);
    auto* title = new QLabel(
        u"ИПРА № %1 закрывается без исполнения: она уйдёт из рабочих списков и останется в "
        "отчётах и поиске. Закрытие можно отменить («Открыть ИПРА…»)."_qs.arg(number),
        this);
    title->setWordWrap(true);
    cbCloseReason = new QComboBox(this);
    cbCloseReason->setObjectName(u"cbCloseReason"_qs);
    bCloseReasons = new QPushButton(u"Справочник…"_qs, this);
    bCloseReasons->setObjectName(u"bCloseReasons"_qs);
    // Narrower than the right to close: level 8 may close an IPRA but does not see this button,
    // nor does anyone while curOrg is null.
    bCloseReasons->setVisible(curOrg && curOrg->lvl == 10);
    deCloseDate = new DateEdit(this);
    deCloseDate->setObjectName(u"deCloseDate"_qs);
    deCloseDate->setDay(Today());
    mCloseNote = new QPlainTextEdit(this);
    mCloseNote->setObjectName(u"mCloseNote"_qs);
    // Tab moves on to the buttons instead of putting a tab character into the comment.
    mCloseNote->setTabChangesFocus(true);
    auto* buttons = new QDialogButtonBox(this);
    bCloseIpra = buttons->addButton(u"Закрыть ИПРА"_qs, QDialogButtonBox::AcceptRole);
    bCloseIpra->setObjectName(u"bCloseIpra"_qs);
    buttons->addButton(u"Отмена"_qs, QDialogButtonBox::RejectRole);

    auto* reason = new QHBoxLayout;
    reason->addWidget(cbCloseReason, 1);
    reason->addWidget(bCloseReasons);
    auto* form = new QFormLayout;
    form->addRow(u"Причина"_qs, reason);
    form->addRow(u"Дата"_qs, deCloseDate);
    form->addRow(u"Комментарий"_qs, mCloseNote);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addLayout(form);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box's own accepted signal is left unconnected; the click goes through
    // bCloseIpraClick(), so that a refusal can keep the dialog open.
    connect(bCloseIpra, &QPushButton::clicked, this, action(this, [this] { bCloseIpraClick(); }));
    connect(bCloseReasons, &QPushButton::clicked, this,
            action(this, [this] { bCloseReasonsClick(); }));
    loadReasons(reasonId);
    resize(520, 320);
}

// Refills the combo and selects the entry whose id is selectId. Clearing loses the old choice, so
// a caller that wants to keep it must read it first, as bCloseReasonsClick() does by passing
// chosenReason() as the argument.
void CloseIpraDialog::loadReasons(int selectId) {
    cbCloseReason->clear();
    // The blank entry with id 0 becomes current as the first one added and stays so when selectId
    // is not found. With reasons 3 and 7 and selectId 7, the blank is at index 0, 3 at 1 and 7 at
    // 2, where count() - 1 points just after it is added.
    cbCloseReason->addItem(QString(), 0);
    for (const Reason& r : ReasonDictionary::closures().load()) {
        cbCloseReason->addItem(r.name, r.id);
        if (r.id == selectId)
            cbCloseReason->setCurrentIndex(cbCloseReason->count() - 1);
    }
}

int CloseIpraDialog::chosenReason() const {
    // With nothing current the data is invalid and toInt() gives 0, the same as the blank entry.
    return cbCloseReason->currentData().toInt();
}

void CloseIpraDialog::bCloseIpraClick() {
    // Trimming makes a comment of spaces alone arrive as empty; a reason of 0 is passed on for
    // CloseIpra() to answer.
    if (const auto refusal = CloseIpra(prgId_, chosenReason(), deCloseDate->day(),
                                       mCloseNote->toPlainText().trimmed())) {
        Dialogs::refuse(this, *refusal);
        return;
    }
    accept();
}

// Listens to finished, not accepted, because the reasons are reloaded however the dictionary
// dialog is left. If the chosen reason is gone by then, the choice falls back to the blank entry.
void CloseIpraDialog::bCloseReasonsClick() {
    auto* dialog = new ResultReasonsDialog(this, ReasonBook::closeReasons());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The choice follows the dictionary as it was left.
    connect(dialog, &QDialog::finished, this,
            action(this, [this] { loadReasons(chosenReason()); }));
    dialog->open();
}

}  // namespace korvel
