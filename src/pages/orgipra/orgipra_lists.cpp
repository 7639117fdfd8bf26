// The search, work lists and colour legend above the case list, and the
// person's other IPRAs among the case's panels.
#include "data/dm.h"
#include "lists/person_ipras.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/list_header.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/state_legend.h"
#include "pages/lists/work_list_bar.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/prg.h"

#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

namespace korvel {

void OrgIpraPage::buildListTools() {
    pOrgTools = named(new QWidget(this), u"pOrgTools"_qs);
    auto* col = new QVBoxLayout(pOrgTools);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    searchOrg = new SearchBar(pOrgTools);  // in the list bar, beside «Обновить»
    workOrg = new WorkListBar(pOrgTools);
    legendOrg = new StateLegend(pOrgTools);
    col->addWidget(workOrg);
    col->addWidget(legendOrg);

    otherOrg = new OtherIprasView(this);
    connect(otherOrg, &OtherIprasView::chosen, this,
            action(this, [this](int prgid) { otherIpraChosen(prgid); }));
}

// From the loaded case: the person as the IPRA names them.
void OrgIpraPage::showOtherIpras() {
    const TPRG& c = *CurrentCase;
    const IpraPerson person{c.id,
                            c.snils.text(),
                            c.lastName.text(),
                            c.firstName.text(),
                            c.secondName.text(),
                            c.birthDate == kNoDate ? QDate() : dateOfDay(c.birthDate)};
    otherOrg->setIpras(otherIprasOf(dm->adoqPersonIpras, person));
}

// A search or work list that lists nothing leaves no case to show: the panels of the one
// shown before would be taken for a listed one.
void OrgIpraPage::showNoCase() {
    CurrentGroup = nullptr;
    CurrentCase.reset();
    CaseResponsibleOrgId = 0;
    shownRowKey_ = 0;
    for (QWidget* w :
         {static_cast<QWidget*>(casePanels->pOrgIpraInfo),
          static_cast<QWidget*>(casePanels->pOrgPers), static_cast<QWidget*>(casePanels->pOrgRepr),
          static_cast<QWidget*>(otherOrg), static_cast<QWidget*>(pOrgEvnts)})
        w->hide();
}

void OrgIpraPage::otherIpraChosen(int prgid) {
    // An IPRA of another organisation (or, for the reviewer, not sent) is not on this list.
    if (!listOrg_->showIpra(prgid))
        Dialogs::refuse(this, u"Эта ИПРА не входит в список исполнения"_qs);
}

}  // namespace korvel
