// The handlers of the list and of the assignment.
#include "data/dm.h"
#include "data/errors.h"
#include "pages/changed_row.h"
#include "pages/distribute/assign_texts.h"
#include "pages/distribute/distr_filters.h"
#include "pages/distribute/distribute_page.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/other_ipras_view.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace korvel {

void DistributePage::tsDistributeShow() {
    bind();
    // Read afresh on every visit, on the IPRA it stood on: another desk may have
    // distributed or imported since.
    listDistr_->loadOrganisations(dm->adoqTmp);
    listDistr_->reread();
    dbgDistrIpraCellClick();
    LoadRespMoList();
    cbRespMOlistChange();
}

void DistributePage::rgrpDistIpraClick() {
    bind();
    const int item = rgrpDistIpraItems->checkedId();
    if (item < 0 || item >= int(distrFilters().size()))
        return;
    listDistr_->setOwn({distrFilters()[size_t(item)].condition, {}}, u"prgdt"_qs);
    listDistr_->setEmptyText(distrFilters()[size_t(item)].empty);
    listDistr_->reload(false);  // the first row is current
}

void DistributePage::setDetailPanelsVisible(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(pDistrIpra), static_cast<QWidget*>(pRespMO),
                       static_cast<QWidget*>(pDistrIpraInfo), static_cast<QWidget*>(otherDistr)})
        w->setVisible(visible);
}

void DistributePage::dbgDistrIpraCellClick() {
    Query& q = dm->adoqDistrIpra;
    if (q.recordCount() == 0 || q.eof()) {
        shownPrgId_ = 0;
        setDetailPanelsVisible(false);
        pDistRepr->hide();
        return;
    }
    setDetailPanelsVisible(true);
    ShowDistrDetails();

    // An IPRA stored without its sender row has no send_mo: nothing to show.
    const Field chSendMo = q[u"ch_send_mo"_qs];
    const Field sendMo = chSendMo.isNull() ? q[u"send_mo"_qs] : chSendMo;
    lSendMo->setText(sendMo.isNull() ? QString() : sendMo.asString().trimmed());

    cbRespMOlist->setCurrentIndex(-1);
    bSetRespMo->setEnabled(false);

    const Field chSendMoId = q[u"ch_send_mo_id"_qs];
    const Field respMo = q[u"resp_mo"_qs];
    if (!chSendMoId.isNull() && chSendMoId.asInteger() > 0 && respMo.isNull()) {
        cbRespMOlist->setCurrentIndex(respMoIndex(
            chSendMo.isNull() ? QString() : chSendMo.asString().trimmed(), chSendMoId.asInteger()));
        cbRespMOlistChange();
    }
    // The current assignment is shown, not proposed: "Назначить" waits for a pick.
    const Field respMoId = q[u"resp_mo_id"_qs];
    if (!respMoId.isNull() && respMoId.asInteger() > 0)
        cbRespMOlist->setCurrentIndex(respMoIndex(
            respMo.isNull() ? QString() : respMo.asString().trimmed(), respMoId.asInteger()));
}

int DistributePage::respMoIndex(const QString& name, int id) const {
    int first = -1;
    for (int i = 0; i < cbRespMOlist->count(); ++i) {
        if (cbRespMOlist->itemText(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (size_t(i) < respMoIds_.size() && respMoIds_[size_t(i)] == id)
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

void DistributePage::cbRespMOlistChange() {
    // The list can be searched by typing: only an item chosen counts, not a text typed.
    const int item = cbRespMOlist->currentIndex();
    bSetRespMo->setEnabled(item >= 0 && !cbRespMOlist->itemText(item).isEmpty());
}

void DistributePage::LoadRespMoList() {
    Query& names = dm->adoqTNames;
    // The names page shares this query: it finds it closed and unfiltered
    // however the reading ends.
    const auto restore = qScopeGuard([&names] {
        names.close();
        names.setFiltered(false);
    });
    names.setFilter(u"tid>0"_qs);
    names.setFiltered(true);
    names.open();
    respMoIds_.assign(size_t(names.recordCount()), 0);
    names.first();
    cbRespMOlist->clear();
    QStringList items;
    for (size_t i = 0; i < respMoIds_.size() && !names.eof(); ++i, names.next()) {
        respMoIds_[i] = names[u"tid"_qs].asInteger();
        items << names[u"tname"_qs].asString().trimmed();
    }
    cbRespMOlist->addItems(items);
    cbRespMOlist->setCurrentIndex(-1);  // filling a list selects its first item
}

void DistributePage::bSetRespMoClick() {
    bSetRespMo->setEnabled(false);
    const auto settle = qScopeGuard([this] { cbRespMOlistChange(); });
    const int item = cbRespMOlist->currentIndex();
    if (item < 0 || size_t(item) >= respMoIds_.size())
        return;
    const std::vector<int> rows = selectedRows();
    if (rows.size() > 1) {
        SetRespMoRows(rows, respMoIds_[size_t(item)], cbRespMOlist->itemText(item));
        return;
    }
    // The IPRA whose details the user reads, not whichever row the list stands on.
    if (shownPrgId_ <= 0)
        return;
    SetRespMo(shownPrgId_, respMoIds_[size_t(item)], cbRespMOlist->itemText(item));
}

void DistributePage::SetRespMo(int prgid, int respMoId, const QString& respMo) {
    // The tab is hidden from executing organisations; the write checks too.
    if (!curOrg || curOrg->lvl == 0)
        throw Error(u"Распределение ИПРА недоступно организации-исполнителю"_qs);
    Query& q = dm->adoqDistrIpra;
    // The IPRA's row as the list shows it: the assignment applies only while it is still so.
    const bool listed = !q.eof() && q[u"id"_qs].asInteger() == prgid;
    const int row = listed ? q.bookmark() : -1;
    const AssignTarget target =
        listed ? targetOfRow(row)
               : AssignTarget{prgid, lDistrIpraNum->text(), lPersFio->text(), 0, QDateTime()};
    if (!Dialogs::ask(this, AssignQuestion(target.prgnum, target.person, respMo)))
        return;
    const QStringList refused = assignTargets({target}, respMoId, respMo);
    if (!refused.isEmpty())
        RefuseChangedRow(this);  // the list read again below shows the row as it is now
    showAfterAssignment(row >= 0 ? row + 1 : -1);
}

}  // namespace korvel
