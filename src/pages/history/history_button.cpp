/*
 * Turns the id and number of one IPRA into a window of history lines. A click passes through
 * levelMayRead, then the page's callback, then LoadIpraHistory; a level not listed or an id of 0
 * ends it silently. The level is checked again on each click, not only when the panel is shown.
 */
#include "pages/history/history_button.h"

#include "data/query.h"
#include "pages/history/history_dialog.h"
#include "platform/action.h"
#include "records/ipra_history.h"
#include "records/org.h"

#include <QEvent>

namespace korvel {

HistoryButton::HistoryButton(QWidget* panel, CurrentIpra currentIpra, QList<int> levels)
    : QPushButton(u"История"_qs, panel),
      currentIpra_(std::move(currentIpra)),
      levels_(std::move(levels)) {
    setObjectName(u"bHistory"_qs);
    setToolTip(
        u"Кто и когда загрузил, распределил ИПРА, записал, отправил, вернул (с причиной) и "
        "принял мероприятия"_qs);
    panel->installEventFilter(this);
    setVisible(levelMayRead());
    connect(this, &QPushButton::clicked, this, action(this, [this] { showHistory(); }));
}

bool HistoryButton::levelMayRead() const {
    // Without a curOrg the answer is false, so the button stays hidden until a later show of the
    // panel.
    return curOrg && levels_.contains(int(curOrg->lvl));
}

std::pair<int, QString> HistoryButton::currentRow(const Query& list) {
    if (!list.isOpen() || list.eof())
        return {0, QString()};
    const Field id = list.field(u"id"_qs);
    const Field number = list.field(u"prgnum"_qs);
    // A NULL id becomes 0, which showHistory takes as no IPRA.
    return {id.isNull() ? 0 : id.asInteger(), number.displayText().trimmed()};
}

HistoryDialog* HistoryButton::showHistory() {
    if (!levelMayRead())
        return nullptr;
    const auto [prgId, number] = currentIpra_();
    if (prgId <= 0)
        return nullptr;
    QStringList lines;
    for (const HistoryLine& line : LoadIpraHistory(prgId))
        lines << line.text();
    auto* dialog = new HistoryDialog(number, lines, window());
    // open() returns at once, so the dialog must delete itself on closing; the returned pointer is
    // dead after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

bool HistoryButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        setVisible(levelMayRead());  // the level is known only once someone signed in
    return QPushButton::eventFilter(watched, event);
}

}  // namespace korvel
