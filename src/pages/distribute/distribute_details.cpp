// The detail panels of the clicked IPRA.
#include "data/dm.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/detail_texts.h"
#include "pages/distribute/distribute_page.h"
#include "pages/lists/close_ipra_button.h"
#include "pages/lists/other_ipras_view.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

namespace korvel {

namespace {

// The height rule of mPersAddr: 20 pixels per line it shows.
constexpr int kAddressLinePixels = 20;

}  // namespace

// Fills the panels from the list's current row, so the caller must first make sure there is one,
// as dbgDistrIpraCellClick does.
void DistributePage::ShowDistrDetails() {
    const Query& q = dm->adoqDistrIpra;
    lDistrIpraNum->setText(panelText(q[u"prgnum"_qs]));
    lDistrIpraEndDt->setText(ipraTermText(panelText(q[u"strenddt"_qs])));
    lPersFio->setText(
        personFio(panelText(q[u"lname"_qs]), panelText(q[u"fname"_qs]), panelText(q[u"sname"_qs])));
    lPersBDate->setText(panelText(q[u"bdate"_qs]));
    lPersSnils->setText(panelText(q[u"snils"_qs]));
    const int prgid = q[u"id"_qs].asInteger();
    // bSetRespMoClick assigns this id when at most one row is selected, so it has to change
    // together with the labels.
    shownPrgId_ = prgid;
    ShowDistrDocs(prgid);
    ShowDistrAddresses(prgid);
    showOtherIpras();
    bCloseIpra->follow();
}

void DistributePage::ShowDistrDocs(int prgid) {
    Query& docs = dm->adoqDistrDoc;
    const CloseOnExit closer(docs);
    // The query is shared and may still be open with another IPRA's id; the parameter is set while
    // it is closed, then it is opened again.
    docs.close();
    docs.setInteger(u"prgid"_qs, prgid);
    docs.open();
    // Nothing of the IPRA shown before may remain: the representative's panel comes back only if
    // documentTexts meets a ptype 1 row.
    pDistRepr->hide();
    mPersDoc->clear();
    mReprDoc->clear();
    const DocumentTexts texts = documentTexts(docs);
    mPersDoc->setLines(texts.owner);
    if (texts.hasRepresentative) {
        pDistRepr->show();
        lReprFio->setText(texts.representativeFio);
        mReprDoc->setLines(texts.representative);
    }
}

void DistributePage::ShowDistrAddresses(int prgid) {
    mPersAddr->clear();
    Query& addresses = dm->adoqDistrAddr;
    const CloseOnExit closer(addresses);
    addresses.close();
    addresses.setInteger(u"prgid"_qs, prgid);
    addresses.open();
    mPersAddr->setLines(addressLines(addresses));
    fitAddressMemo();
}

void DistributePage::fitAddressMemo() {
    // Seven shown lines make 140 pixels; with no address the memo shrinks to nothing.
    mPersAddr->setFixedHeight(kAddressLinePixels * mPersAddr->shownLineCount());
}

bool DistributePage::eventFilter(QObject* watched, QEvent* event) {
    // Lines wrap anew when the memo gets another width (window, splitter).
    if (watched == mPersAddr && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Setting the height in fitAddressMemo raises a resize too, and without the width test
        // that would queue another fit. The fit is queued because the filter sees the event before
        // the memo does, when its lines are still wrapped for the old width.
        if (resize->size().width() != resize->oldSize().width())
            QMetaObject::invokeMethod(
                this, [this] { fitAddressMemo(); }, Qt::QueuedConnection);
    }
    return Page::eventFilter(watched, event);
}

}  // namespace korvel
