/*
 * Builds three hidden frames on the page and fills them from one loaded case. The constructor
 * creates the widgets once, and showCase then replaces their contents for whichever case is
 * passed, showing the representative's frame or hiding it as the case requires. Ownership follows
 * Qt's parent chain: the page owns the frames and the frames own their widgets. An event filter on
 * the three memos reacts when one of them receives the focus.
 */
#include "pages/orgipra/case_panels.h"

#include "pages/layout_helpers.h"
#include "pages/orgipra/case_panel_texts.h"
#include "platform/keyboard_layout.h"
#include "records/prg.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korvel {

namespace {

// The explicit hide() matters: a child hidden this way stays hidden when the page itself is shown,
// until showCase calls show() on it.
QFrame* panel(QWidget* parent, const QString& name) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->hide();
    return p;
}

// Passing a name also makes the text selectable with the mouse, so it can be copied; a label
// without a name stays a plain caption.
QLabel* label(QWidget* parent, const QString& text, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) {
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return l;
}

// A read-only memo on the info-tip colour, white while it has the focus.
QPlainTextEdit* memo(QWidget* parent, const QString& name, int lines) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    // The height is a minimum that a layout may exceed. With a line spacing of 16 pixels, four
    // lines give 4 * 16 + 12 = 76.
    m->setMinimumHeight(lines * m->fontMetrics().lineSpacing() + 12);
    m->setStyleSheet(
        u"QPlainTextEdit { background: palette(tooltip-base); }"
        "QPlainTextEdit:focus { background: white; }"_qs);
    return m;
}

// A caption and its value label on the next row of `pairs`; returns the value label.
QLabel* addPair(QGridLayout* pairs, QWidget* parent, const QString& caption, const QString& name) {
    // Each pair adds two items, so half the count is the next free row: an empty grid gives row 0,
    // and six items give row 3. Adding other items to the same grid would shift the rows that
    // follow.
    const int row = pairs->count() / 2;  // the grid holds nothing but pairs
    pairs->addWidget(label(parent, caption), row, 0);
    QLabel* value = label(parent, {}, name);
    pairs->addWidget(value, row, 1);
    return value;
}

// Replaces the whole content, one paragraph per list entry. An empty list leaves the memo blank,
// which is how showCase clears it.
void setLines(QPlainTextEdit* m, const QStringList& lines) {
    m->clear();
    for (const QString& line : lines)
        m->appendPlainText(line);
}

}  // namespace

// The panels become children of the page but are not put into a layout here, so whoever creates
// this object has to place them.
CasePanels::CasePanels(QWidget* page) : QObject(page) {
    pOrgIpraInfo = panel(page, u"pOrgIpraInfo"_qs);
    auto* info = new QGridLayout;
    lDescIpraNum = addPair(info, pOrgIpraInfo, u"№ ИПРА"_qs, u"lDescIpraNum"_qs);
    lDescDtIpra = addPair(info, pOrgIpraInfo, u"Дата разработки"_qs, u"lDescDtIpra"_qs);
    lDescNumProt = addPair(info, pOrgIpraInfo, u"№ протокола"_qs, u"lDescNumProt"_qs);
    lDescDtProt = addPair(info, pOrgIpraInfo, u"Дата протокола"_qs, u"lDescDtProt"_qs);
    info->setColumnStretch(1, 1);
    // The long texts below the pairs, each as high as its wrapped lines.
    lOrgSendMoDesc = label(pOrgIpraInfo, u"Направившая организация"_qs, u"lOrgSendMoDesc"_qs);
    lOrgSendMoDesc->setWordWrap(true);
    lOrgSendMO = label(pOrgIpraInfo, {}, u"lOrgSendMO"_qs);
    lOrgSendMO->setWordWrap(true);
    // The grid becomes a sublayout of this column, so the long texts below it use the full panel
    // width instead of the width of the value column.
    auto* infoColumn = new QVBoxLayout(pOrgIpraInfo);
    infoColumn->addLayout(info);
    infoColumn->addWidget(lOrgSendMoDesc);
    infoColumn->addWidget(lOrgSendMO);

    pOrgPers = panel(page, u"pOrgPers"_qs);
    auto* owner = new QVBoxLayout(pOrgPers);
    owner->addWidget(label(pOrgPers, u"ФИО владельца ИПРА"_qs));
    lOrgPersFio = personNameLabel(pOrgPers, u"lOrgPersFio"_qs);
    owner->addWidget(lOrgPersFio);
    auto* pairs = new QGridLayout;
    lOrgPersBDate = addPair(pairs, pOrgPers, u"Дата рождения"_qs, u"lOrgPersBDate"_qs);
    lOrgPersSnils = addPair(pairs, pOrgPers, u"СНИЛС"_qs, u"lOrgPersSnils"_qs);
    pairs->setColumnStretch(1, 1);
    owner->addLayout(pairs);
    owner->addWidget(label(pOrgPers, u"Документ"_qs));
    mOrgPersDoc = memo(pOrgPers, u"mOrgPersDoc"_qs, 4);
    owner->addWidget(mOrgPersDoc);
    owner->addWidget(label(pOrgPers, u"Контактные данные"_qs));
    mOrgPersAddr = memo(pOrgPers, u"mOrgPersAddr"_qs, 4);
    // With the bar permanently shown, the width left for wrapping is the same whether or not the
    // addresses overflow.
    mOrgPersAddr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    owner->addWidget(mOrgPersAddr);

    pOrgRepr = panel(page, u"pOrgRepr"_qs);
    auto* repr = new QVBoxLayout(pOrgRepr);
    repr->addWidget(label(pOrgRepr, u"Представитель"_qs));
    lOrgReprFio = personNameLabel(pOrgRepr, u"lOrgReprFio"_qs);
    repr->addWidget(lOrgReprFio);
    repr->addWidget(label(pOrgRepr, u"Документ"_qs));
    mOrgReprDoc = memo(pOrgRepr, u"mOrgReprDoc"_qs, 2);
    repr->addWidget(mOrgReprDoc, 1);

    // This has to wait until all three memos exist. The filter spares a memo subclass that would
    // override the focus handling.
    for (QPlainTextEdit* m : {mOrgPersDoc, mOrgPersAddr, mOrgReprDoc})
        m->installEventFilter(this);
}

// The event is passed on after the switch, and the base class returns false, so the memo still
// handles its own focus change.
bool CasePanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        activateKeyboardLayout(kRussianLayout);
    return QObject::eventFilter(watched, event);
}

// Name, birth date and SNILS come from the case record itself and appear even when c.owner is
// null; the owner record supplies the documents and addresses, whose memos are blank without it.
void CasePanels::showCase(const TPRG& c, bool reviewer, const QString& responsible) {
    pOrgPers->show();
    lOrgPersFio->setText(CaseFullName(c.lastName.text(), c.firstName.text(), c.secondName.text()));
    lOrgPersBDate->setText(dayText(c.birthDate));
    lOrgPersSnils->setText(c.snils.text());
    setLines(mOrgPersDoc, c.owner ? OwnerDocumentsText(*c.owner) : QStringList());
    setLines(mOrgPersAddr, c.owner ? OwnerAddressesText(*c.owner) : QStringList());

    // The pointer is borrowed for the length of this call. The widgets receive finished text, so
    // the case need not outlive it for their sake.
    if (const TPerson* r = c.representative.get()) {
        pOrgRepr->show();
        lOrgReprFio->setText(
            CaseFullName(r->lastName.text(), r->firstName.text(), r->secondName.text()));
        setLines(mOrgReprDoc, RepresentativeDocumentsText(*r));
        // A long line is read whole in the hint.
        mOrgReprDoc->setToolTip(r->documents.empty() ? QString() : mOrgReprDoc->toPlainText());
    } else {
        // The memo and its hint are emptied as well as hidden, so neither keeps the documents of
        // the case shown before.
        pOrgRepr->hide();
        setLines(mOrgReprDoc, {});
        mOrgReprDoc->setToolTip({});
    }

    pOrgIpraInfo->show();
    lDescIpraNum->setText(c.number.text());
    lDescDtIpra->setText(dayText(c.issueDate));
    lDescNumProt->setText(c.protocolNum.text());
    lDescDtProt->setText(dayText(c.protocolDate));
    if (reviewer) {
        lOrgSendMoDesc->setText(u"Ответственная организация:"_qs);
        lOrgSendMO->setText(responsible);
    } else {
        lOrgSendMO->setText(c.senderName);
    }
}

}  // namespace korvel
