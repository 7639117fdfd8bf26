#include "pages/orgipra/case_panels.h"

#include "pages/orgipra/case_panel_texts.h"
#include "platform/keyboard_layout.h"
#include "records/prg.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

namespace korvel {

namespace {

QFrame* panel(QWidget* parent, const QString& name, const QRect& at) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setGeometry(at);
    p->hide();
    return p;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& at, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

// A name shown large on yellow, wrapping when it is long.
QLabel* nameLabel(QWidget* parent, const QString& name, const QRect& at) {
    QLabel* l = label(parent, {}, at, name);
    l->setWordWrap(true);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setPixelSize(20);
    l->setFont(f);
    return l;
}

// A read-only memo on the info-tip colour, white while it has the focus.
QPlainTextEdit* memo(QWidget* parent, const QString& name, const QRect& at) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setGeometry(at);
    m->setStyleSheet(
        u"QPlainTextEdit { background: palette(tooltip-base); }"
        "QPlainTextEdit:focus { background: white; }"_qs);
    return m;
}

void setLines(QPlainTextEdit* m, const QStringList& lines) {
    m->clear();
    for (const QString& line : lines)
        m->appendPlainText(line);
}

}  // namespace

CasePanels::CasePanels(QWidget* page) : QObject(page) {
    pOrgIpraInfo = panel(page, u"pOrgIpraInfo"_qs, QRect(920, 8, 420, 150));
    label(pOrgIpraInfo, u"№ ИПРА"_qs, QRect(8, 6, 160, 22));
    lDescIpraNum = label(pOrgIpraInfo, {}, QRect(176, 6, 236, 22), u"lDescIpraNum"_qs);
    label(pOrgIpraInfo, u"Дата разработки"_qs, QRect(8, 30, 160, 22));
    lDescDtIpra = label(pOrgIpraInfo, {}, QRect(176, 30, 236, 22), u"lDescDtIpra"_qs);
    label(pOrgIpraInfo, u"№ протокола"_qs, QRect(8, 54, 160, 22));
    lDescNumProt = label(pOrgIpraInfo, {}, QRect(176, 54, 236, 22), u"lDescNumProt"_qs);
    label(pOrgIpraInfo, u"Дата протокола"_qs, QRect(8, 78, 160, 22));
    lDescDtProt = label(pOrgIpraInfo, {}, QRect(176, 78, 236, 22), u"lDescDtProt"_qs);
    lOrgSendMoDesc = label(pOrgIpraInfo, u"Направившая организация"_qs, QRect(8, 102, 404, 20),
                           u"lOrgSendMoDesc"_qs);
    lOrgSendMO = label(pOrgIpraInfo, {}, QRect(8, 122, 404, 24), u"lOrgSendMO"_qs);
    lOrgSendMO->setWordWrap(true);

    pOrgPers = panel(page, u"pOrgPers"_qs, QRect(920, 163, 420, 360));
    label(pOrgPers, u"ФИО владельца ИПРА"_qs, QRect(8, 6, 400, 20));
    lOrgPersFio = nameLabel(pOrgPers, u"lOrgPersFio"_qs, QRect(8, 28, 400, 52));
    label(pOrgPers, u"Дата рождения"_qs, QRect(8, 86, 160, 22));
    lOrgPersBDate = label(pOrgPers, {}, QRect(176, 86, 230, 22), u"lOrgPersBDate"_qs);
    label(pOrgPers, u"СНИЛС"_qs, QRect(8, 110, 160, 22));
    lOrgPersSnils = label(pOrgPers, {}, QRect(176, 110, 230, 22), u"lOrgPersSnils"_qs);
    label(pOrgPers, u"Документ"_qs, QRect(8, 136, 400, 20));
    mOrgPersDoc = memo(pOrgPers, u"mOrgPersDoc"_qs, QRect(8, 156, 400, 84));
    label(pOrgPers, u"Контактные данные"_qs, QRect(8, 244, 400, 20));
    mOrgPersAddr = memo(pOrgPers, u"mOrgPersAddr"_qs, QRect(8, 264, 400, 90));
    mOrgPersAddr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pOrgRepr = panel(page, u"pOrgRepr"_qs, QRect(920, 528, 420, 160));
    label(pOrgRepr, u"Представитель"_qs, QRect(8, 6, 400, 20));
    lOrgReprFio = nameLabel(pOrgRepr, u"lOrgReprFio"_qs, QRect(8, 28, 400, 52));
    label(pOrgRepr, u"Документ"_qs, QRect(8, 86, 400, 20));
    mOrgReprDoc = memo(pOrgRepr, u"mOrgReprDoc"_qs, QRect(8, 106, 400, 48));

    for (QPlainTextEdit* m : {mOrgPersDoc, mOrgPersAddr, mOrgReprDoc})
        m->installEventFilter(this);
}

bool CasePanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        activateKeyboardLayout(kRussianLayout);
    return QObject::eventFilter(watched, event);
}

void CasePanels::showCase(const TPRG& c, bool reviewer, const QString& responsible) {
    pOrgPers->show();
    lOrgPersFio->setFixedWidth(mOrgPersDoc->width());
    lOrgPersFio->setText(CaseFullName(c.lastName.text(), c.firstName.text(), c.secondName.text()));
    lOrgPersBDate->setText(dayText(c.birthDate));
    lOrgPersSnils->setText(c.snils.text());
    setLines(mOrgPersDoc, c.owner ? OwnerDocumentsText(*c.owner) : QStringList());
    setLines(mOrgPersAddr, c.owner ? OwnerAddressesText(*c.owner) : QStringList());

    if (const TPerson* r = c.representative.get()) {
        pOrgRepr->show();
        lOrgReprFio->setFixedWidth(mOrgReprDoc->width());
        lOrgReprFio->setText(
            CaseFullName(r->lastName.text(), r->firstName.text(), r->secondName.text()));
        setLines(mOrgReprDoc, RepresentativeDocumentsText(*r));
        // A long line is read whole in the hint.
        mOrgReprDoc->setToolTip(r->documents.empty() ? QString() : mOrgReprDoc->toPlainText());
    } else {
        pOrgRepr->hide();
        setLines(mOrgReprDoc, {});
        mOrgReprDoc->setToolTip({});
    }

    pOrgIpraInfo->show();
    lOrgSendMO->setFixedWidth(mOrgPersDoc->width());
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

void CasePanels::arrange(const QRect& list, const QSize& pcMain, const QSize& page) {
    // The owner and representative panels line up with the distribution page's detail
    // panels, which stand right of a list of the same width.
    const int left = list.x() + list.width() + 5;
    const int width = pcMain.width() - left - 15;
    pOrgPers->setGeometry(left, pOrgIpraInfo->y() + pOrgIpraInfo->height() + 5, width,
                          pOrgPers->height());
    lOrgPersFio->setFixedWidth(width - 20);
    for (QPlainTextEdit* m : {mOrgPersDoc, mOrgPersAddr, mOrgReprDoc})
        m->resize(pOrgPers->width() - 20, m->height());
    const int reprTop = pOrgPers->y() + pOrgPers->height() + 5;
    pOrgRepr->setGeometry(left, reprTop, width, page.height() - reprTop - 5);
    pOrgIpraInfo->setGeometry(pOrgPers->x(), pOrgIpraInfo->y(), pOrgPers->width(),
                              pOrgIpraInfo->height());
}

}  // namespace korvel
