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
#include "records/bureau_sent.h"
#include "records/org.h"
#include "records/prg.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

void OrgIpraPage::buildListTools() {
    pOrgTools = named(new QWidget(this), u"pOrgTools"_qs);
    auto* col = new QVBoxLayout(pOrgTools);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    searchOrg = new SearchBar(pOrgTools);  // in the list bar, beside «Обновить»
    workOrg = new WorkListBar(pOrgTools);
    legendOrg = new StateLegend(pOrgTools, true);
    bMarkSent = named(new QPushButton(u"Отметить как отправленные"_qs, pOrgTools), u"bMarkSent"_qs);
    bMarkSent->setToolTip(
        u"Сведения выделенных ИПРА списка «К отправке в бюро» отправлены: записать дату и "
        "логин. Несколько строк выделяются с Ctrl или Shift, весь список — Ctrl+A"_qs);
    bMarkSent->hide();
    workOrg->addTool(bMarkSent);
    col->addWidget(workOrg);
    col->addWidget(legendOrg);
    connect(workOrg, &WorkListBar::changed, this, [this] { showMarkSent(); });
    connect(bMarkSent, &QPushButton::clicked, this, action(this, [this] { bMarkSentClick(); }));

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

// The sent mark is the reviewer's and full access's, over the list «К отправке в бюро».
void OrgIpraPage::showMarkSent() {
    bMarkSent->setVisible(curOrg && MayMarkSent(curOrg->lvl));
    bMarkSent->setEnabled(workOrg->current() == WorkList::ReadyForBureau);
}

void OrgIpraPage::bMarkSentClick() {
    if (!curOrg || !MayMarkSent(curOrg->lvl) || workOrg->current() != WorkList::ReadyForBureau)
        return;
    QList<SentMark> marks;
    QString number;
    for (const int row : dbgOrgIpra->selectedRows()) {
        const QVariant version = dbgOrgIpra->rawValue(row, u"bureau_version"_qs);
        if (!version.isValid() || version.isNull())
            continue;
        marks.append({dbgOrgIpra->rawValue(row, u"id"_qs).toInt(), version.toLongLong()});
        number = dbgOrgIpra->rawValue(row, u"prgnum"_qs).toString().trimmed();
    }
    if (marks.isEmpty()) {
        Dialogs::refuse(this, u"Не выбрано ни одной ИПРА списка «К отправке в бюро»"_qs);
        return;
    }
    const QString question =
        marks.size() == 1
            ? u"Отметить сведения ИПРА № %1 как отправленные в бюро?"_qs.arg(number)
            : u"Отметить сведения выделенных ИПРА (%1) как отправленные в бюро?"_qs.arg(
                  marks.size());
    if (!Dialogs::ask(this, question))
        return;
    MarkSentToBureau(dm->conPg, marks);
    // The marked leave the list.
    listOrg_->reload(false);
}

void OrgIpraPage::otherIpraChosen(int prgid) {
    // An IPRA of another organisation (or, for the reviewer, not sent) is not on this list.
    if (!listOrg_->showIpra(prgid))
        Dialogs::refuse(this, u"Эта ИПРА не входит в список исполнения"_qs);
}

}  // namespace korvel
