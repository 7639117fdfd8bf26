/*
 * Holds the choice of a work list and of a responsible organisation, and shows the counts given to
 * it. A press or a pick in the combo updates the choice and emits changed(); the listener then
 * reads current() and organisation() back. Setting either from code emits no changed(). Buttons
 * are stored by the number of their WorkList, and a list not offered leaves a null there, which is
 * why the loops test each pointer.
 */
#include "pages/lists/work_list_bar.h"

#include "pages/flow_layout.h"
#include "pages/layout_helpers.h"
#include "pages/search_combo.h"
#include "pages/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace korvel {

WorkListBar::WorkListBar(QWidget* parent, QList<WorkList> offered) : QWidget(parent) {
    setObjectName(u"pWorkLists"_qs);
    // One line while the width allows, going on to the next when not.
    auto* row = new FlowLayout(this, 6);
    row->setContentsMargins(0, 0, 0, 0);
    for (const WorkListInfo& w : workLists()) {
        if (!offered.isEmpty() && !offered.contains(w.list))
            continue;
        auto* b = named(new QPushButton(buttonText(w, 0), this), u"bWorkList_"_qs + w.column);
        b->setCheckable(true);
        // Reachable by Tab, but a mouse click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        bWorkList[size_t(w.list)] = b;
        row->addWidget(b);
        // clicked comes from a press and not from setChecked(), so setCurrent() can set the
        // buttons without calling pressed() again.
        connect(b, &QPushButton::clicked, this, [this, l = w.list] { pressed(l); });
    }
    // The organisation choice with its caption, kept together on one line.
    pWorkOrg = named(new QWidget(this), u"pWorkOrg"_qs);
    auto* org = new QHBoxLayout(pWorkOrg);
    org->setContentsMargins(0, 0, 0, 0);
    org->addWidget(new QLabel(u"Ответственная:"_qs, pWorkOrg));
    cbWorkOrg = named(new QComboBox(pWorkOrg), u"cbWorkOrg"_qs);
    fitLongItems(cbWorkOrg);
    SearchByTyping(cbWorkOrg);
    org->addWidget(cbWorkOrg);
    // Hidden in its own right, not just through pWorkOrg: organisation() looks at the combo's own
    // hidden flag, which a hidden parent does not set.
    cbWorkOrg->hide();
    pWorkOrg->hide();
    row->addWidget(pWorkOrg);
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grows.setHeightForWidth(true);
    setSizePolicy(grows);
    // activated comes only from the user's pick, so filling the combo or setting its index is not
    // taken for a choice.
    connect(cbWorkOrg, &QComboBox::activated, this, [this] { emit changed(); });
}

// Appended to the flow, so tools stand after the organisation choice in the order they were added.
void WorkListBar::addTool(QWidget* tool) {
    tool->setParent(this);
    layout()->addWidget(tool);
}

QString WorkListBar::buttonText(const WorkListInfo& w, int count) {
    return u"%1 (%2)"_qs.arg(w.caption).arg(count);
}

QString WorkListBar::pendingText(const WorkListInfo& w) {
    return u"%1 (…)"_qs.arg(w.caption);
}

// Checks the button of the given list and unchecks the others; nullopt equals no list, so it
// unchecks them all.
void WorkListBar::setCurrent(std::optional<WorkList> list) {
    current_ = list;
    for (const WorkListInfo& w : workLists())
        if (QPushButton* b = bWorkList[size_t(w.list)])
            b->setChecked(list == w.list);
}

void WorkListBar::pressed(WorkList list) {
    // Pressing the current list again clears the choice. setCurrent() then sets every button,
    // overriding the toggle Qt has already made on the pressed one.
    setCurrent(current_ == list ? std::nullopt : std::optional<WorkList>(list));
    emit changed();
}

std::optional<int> WorkListBar::organisation() const {
    // Index 0 is the entry for all organisations and -1 an empty combo; both mean no narrowing.
    // isHidden() rather than !isVisible() keeps the choice valid while the page itself is not on
    // screen.
    if (cbWorkOrg->isHidden() || cbWorkOrg->currentIndex() <= 0)
        return std::nullopt;
    return cbWorkOrg->currentData().toInt();
}

void WorkListBar::setCounts(const WorkListCounts& counts) {
    counts_ = counts;
    for (const WorkListInfo& w : workLists())
        if (QPushButton* b = bWorkList[size_t(w.list)])
            b->setText(buttonText(w, counts.of(w.list)));
}

void WorkListBar::setCountsPending() {
    for (const WorkListInfo& w : workLists())
        if (QPushButton* b = bWorkList[size_t(w.list)])
            b->setText(pendingText(w));
}

// Replaces the organisations but keeps the chosen one if it is still listed, else falls back to
// all. The choice has to be read before clear() drops it. With 12 chosen and organisations 5 and
// 12 given, 12 lands at index 2, after the entry for all and 5.
void WorkListBar::setOrganisations(const QList<std::pair<int, QString>>& orgs) {
    const std::optional<int> chosen = organisation();
    const QSignalBlocker quiet(cbWorkOrg);
    cbWorkOrg->clear();
    cbWorkOrg->addItem(u"Все организации"_qs, 0);
    for (const auto& [id, name] : orgs) {
        cbWorkOrg->addItem(name, id);
        if (chosen == id)
            cbWorkOrg->setCurrentIndex(cbWorkOrg->count() - 1);
    }
    // Both are switched together, as the combo's own flag decides what organisation() returns.
    cbWorkOrg->setVisible(!orgs.isEmpty());
    pWorkOrg->setVisible(!orgs.isEmpty());
}

}  // namespace korvel
