// The list as another page asks for it: one organisation's IPRAs under a work list.
#include "data/dm.h"
#include "pages/distribute/distr_filters.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/work_list_bar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

namespace korvel {

void DistributePage::showWorkList(std::optional<int> org, std::optional<WorkList> list) {
    bind();
    // An organisation's IPRAs are distributed ones; the others are the undistributed.
    const int filter = org ? 2 : 1;
    rgrpDistIpraItems->button(filter)->setChecked(true);
    const DistrFilter& f = distrFilters()[size_t(filter)];
    listDistr_->setOwn({f.condition, {}}, u"prgdt"_qs);
    listDistr_->setEmptyText(f.empty);
    searchDistr->clearQuietly();
    listDistr_->sql().setSearch({});
    listDistr_->loadOrganisations(dm->adoqTmp);
    const int item = org ? workDistr->cbWorkOrg->findData(*org) : 0;
    workDistr->cbWorkOrg->setCurrentIndex(item < 0 ? 0 : item);
    workDistr->setCurrent(list);
    listDistr_->reload(false);
    dbgDistrIpra->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvel
