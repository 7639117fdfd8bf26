/*
 * Lets the user close or reopen the IPRA the page stands on. No row is kept here: follow() and
 * act() each ask the page's callback for the current one, the first to set the button's words and
 * state, the second to do the work. What act() does depends on what LoadIpraClosure() returns at
 * the click, not on the row's closed flag, which only steers the words. After a change, changed()
 * goes out before follow(), since the words are taken from the row as the page then has it.
 */
#include "pages/lists/close_ipra_button.h"

#include "data/query.h"
#include "pages/lists/close_ipra_dialog.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/ipra_close.h"
#include "records/ipra_states.h"
#include "records/org.h"

#include <QEvent>

namespace korvel {

CloseIpraButton::CloseIpraButton(QWidget* panel, CurrentRow currentRow)
    : QPushButton(u"Закрыть ИПРА…"_qs, panel), currentRow_(std::move(currentRow)) {
    setObjectName(u"bCloseIpra"_qs);
    // The check below sees only the level at construction; watching the panel lets eventFilter()
    // repeat it at each show.
    panel->installEventFilter(this);
    setVisible(levelMay());
    connect(this, &QPushButton::clicked, this, action(this, [this] { act(); }));
}

CloseIpraButton::Row CloseIpraButton::rowOf(const Query& list) {
    // Without a current row the default Row goes back; its prgId of 0 makes follow() disable the
    // button.
    if (!list.isOpen() || list.eof())
        return {};
    const auto text = [&list](const QString& c) {
        // Lists differ in their columns: one without newer_ipra gives an empty text here, which
        // means no newer IPRA.
        if (list.columnIndex(c) < 0)
            return QString();
        const Field f = list.field(c);
        return f.isNull() ? QString() : f.displayText().trimmed();
    };
    const Field id = list.field(u"id"_qs);
    // The state is compared as text, so a null or absent state counts as not closed.
    return {id.isNull() ? 0 : id.asInteger(), text(u"prgnum"_qs),
            text(u"state"_qs) == QString::number(kClosedState), text(u"newer_ipra"_qs)};
}

bool CloseIpraButton::levelMay() const {
    return curOrg && (curOrg->lvl == 8 || curOrg->lvl == 10);
}

void CloseIpraButton::follow() {
    const Row row = currentRow_();
    setVisible(levelMay());
    setEnabled(row.prgId > 0);
    // Closed is tested before the newer mark, so a closed row that also has a newer IPRA offers
    // reopening.
    if (row.closed) {
        setText(u"Открыть ИПРА…"_qs);
        setToolTip(u"ИПРА закрыта: открыть её вновь (отмена закрытия)"_qs);
    } else if (!row.newer.isEmpty()) {
        setText(u"Закрыть старую ИПРА…"_qs);
        setToolTip(u"%1: закрыть эту ИПРА с причиной «Замена новой ИПРА»"_qs.arg(row.newer));
    } else {
        setText(u"Закрыть ИПРА…"_qs);
        setToolTip(
            u"Закрыть ИПРА без исполнения: смерть, выезд за пределы региона, замена "
            "новой ИПРА"_qs);
    }
}

QDialog* CloseIpraButton::act() {
    const Row row = currentRow_();
    // Checked here as well because act() is public and can be called without the button being
    // visible or enabled.
    if (!levelMay() || row.prgId <= 0)
        return nullptr;
    if (const std::optional<IpraClosure> closure = LoadIpraClosure(row.prgId)) {
        QString why = closure->reason;
        if (!closure->note.isEmpty())
            why += u" (%1)"_qs.arg(closure->note);
        if (!Dialogs::ask(this, u"ИПРА № %1 закрыта %2: %3.\nОткрыть её вновь?"_qs.arg(
                                    row.number, dayText(closure->date), why)))
            return nullptr;
        // A refusal does not end the method: the page is told to read its list again either way.
        if (const auto refusal = ReopenIpra(row.prgId))
            Dialogs::refuse(this, *refusal);
        emit changed();
        follow();  // the page's list is read again: the words follow its row
        return nullptr;
    }
    auto* dialog = new CloseIpraDialog(row.prgId, row.number,
                                       row.newer.isEmpty() ? 0 : kReplacedByNewerReason, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the rest waits for accepted; a cancelled dialog emits no
    // changed().
    connect(dialog, &QDialog::accepted, this, [this] {
        emit changed();
        follow();
    });
    dialog->open();
    return dialog;
}

bool CloseIpraButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        setVisible(levelMay());  // the level is known only once someone signed in
    return QPushButton::eventFilter(watched, event);
}

}  // namespace korvel
