// The search, work lists and colour legend above the list, and the person's
// other IPRAs under the owner panel.
#include "data/dm.h"
#include "lists/person_ipras.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/state_legend.h"
#include "pages/lists/work_list_bar.h"
#include "pages/widgets.h"
#include "platform/action.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QVBoxLayout>

namespace korvel {

void DistributePage::buildListTools() {
    pDistrTools = named(new QWidget(this), u"pDistrTools"_qs);
    auto* col = new QVBoxLayout(pDistrTools);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    searchDistr = new SearchBar(pDistrTools);
    // The bureau's lists belong to the execution page, where results are reviewed.
    workDistr =
        new WorkListBar(pDistrTools, {WorkList::Expiring, WorkList::Overdue, WorkList::Returned,
                                      WorkList::NotStarted, WorkList::AwaitingReview});
    legendDistr = new StateLegend(pDistrTools);
    col->addWidget(searchDistr);
    col->addWidget(workDistr);
    col->addWidget(legendDistr);

    otherDistr = new OtherIprasView(this);
    connect(otherDistr, &OtherIprasView::chosen, this,
            action(this, [this](int prgid) { otherIpraChosen(prgid); }));
}

void DistributePage::showOtherIpras() {
    const Query& q = dm->adoqDistrIpra;
    const auto text = [&q](const QString& c) {
        const Field f = q[c];
        return f.isNull() ? QString() : f.asString();
    };
    IpraPerson person{
        q[u"id"_qs].asInteger(), text(u"snils"_qs),
        text(u"lname"_qs),       text(u"fname"_qs),
        text(u"sname"_qs),       q[u"bdate"_qs].isNull() ? QDate() : q[u"bdate"_qs].asDate()};
    otherDistr->setIpras(otherIprasOf(dm->adoqPersonIpras, person));
}

// A click on another IPRA of the person moves the list to it; when the
// filter does not list it, "Показать все " does.
void DistributePage::otherIpraChosen(int prgid) {
    if (listDistr_->showIpra(prgid))
        return;
    rgrpDistIpraItems->button(0)->setChecked(true);
    rgrpDistIpraClick();
    listDistr_->showIpra(prgid);
}

}  // namespace korvel
