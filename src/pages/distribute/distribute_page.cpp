#include "pages/distribute/distribute_page.h"

#include "data/dm.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/distr_filters.h"
#include "pages/distribute/row_colours.h"
#include "pages/grid/db_grid.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "records/deadline_alert.h"
#include "records/org.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace korvel {

namespace {

QFrame* panel(QWidget* parent, const QString& name) {
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// A large label on yellow that wraps its text (lPersFio, lReprFio).
QLabel* nameLabel(QWidget* parent, const QString& name) {
    auto* l = named(new QLabel(parent), name);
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

QList<GridColumn> listColumns() {
    return {{u"prgnum"_qs, u"№ ИПРА"_qs, 150},
            {u"prgdt"_qs, u"Дата разраб."_qs, 110},
            {u"lname"_qs, u"Фамилия"_qs, 130},
            {u"fname"_qs, u"Имя"_qs, 110},
            {u"sname"_qs, u"Отчество"_qs, 130},
            {u"bdate"_qs, u"Дата рожд."_qs, 100},
            {u"snils"_qs, u"СНИЛС"_qs, 130},
            {u"docnum"_qs, u"№ прот"_qs, 130},
            {u"docdt"_qs, u"Дата прот."_qs, 100},
            {u"dt"_qs, u"Дата выдачи"_qs, 100},
            {u"udt"_qs, QString(), 170},
            hiddenColumn(u"id"_qs),
            hiddenColumn(u"okr_id"_qs),
            hiddenColumn(u"nreg"_qs),
            hiddenColumn(u"gndr"_qs),
            hiddenColumn(u"oivid"_qs),
            hiddenColumn(u"prg"_qs),
            hiddenColumn(u"ch_send_mo"_qs),
            hiddenColumn(u"ch_send_mo_id"_qs),
            hiddenColumn(u"resp_mo"_qs),
            hiddenColumn(u"resp_mo_id"_qs)};
}

}  // namespace

DistributePage::DistributePage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsDistribute"_qs);
    buildList();
    buildDetails();
    buildAssignment();
    shell_.addTearDown([this] { std::vector<int>().swap(respMoIds_); });
}

DistributePage::~DistributePage() = default;

void DistributePage::buildList() {
    rgrpDistIpra = named(new QGroupBox(this), u"rgrpDistIpra"_qs);
    rgrpDistIpra->setGeometry(8, 2, 900, 42);
    rgrpDistIpraItems = new QButtonGroup(this);
    auto* row = new QHBoxLayout(rgrpDistIpra);
    row->setContentsMargins(8, 2, 8, 2);
    for (int i = 0; i < int(distrFilters().size()); ++i) {
        auto* item = new QRadioButton(distrFilters()[size_t(i)].caption, rgrpDistIpra);
        rgrpDistIpraItems->addButton(item, i);
        row->addWidget(item, 1);  // three equal columns
    }
    rgrpDistIpraItems->button(kDefaultDistrFilter)->setChecked(true);
    connect(rgrpDistIpraItems, &QButtonGroup::idClicked, this,
            action(this, [this] { rgrpDistIpraClick(); }));

    dbgDistrIpra = named(new DbGrid(this), u"dbgDistrIpra"_qs);
    dbgDistrIpra->setGeometry(8, 50, 900, 400);
    dbgDistrIpra->setRowColours([this](int row, bool selected) {
        return distrRowColours(dbgDistrIpra->rawValue(row, u"state"_qs),
                               dbgDistrIpra->rawValue(row, u"strenddt"_qs), selected, Today(),
                               alertPeriod);
    });
    connect(dbgDistrIpra, &DbGrid::cellClick, this,
            action(this, [this] { dbgDistrIpraCellClick(); }));
}

void DistributePage::buildDetails() {
    pDistrIpraInfo = panel(this, u"pDistrIpraInfo"_qs);
    pDistrIpraInfo->setGeometry(913, 2, 420, 42);
    lbl10 = named(new QLabel(u"№ ИПРА"_qs, pDistrIpraInfo), u"lbl10"_qs);
    lbl10->setGeometry(8, 10, 70, 22);
    lDistrIpraNum = named(new QLabel(pDistrIpraInfo), u"lDistrIpraNum"_qs);
    lDistrIpraNum->setGeometry(80, 10, 190, 22);
    lbl12 = named(new QLabel(u"Срок до"_qs, pDistrIpraInfo), u"lbl12"_qs);
    lbl12->setGeometry(272, 10, 66, 22);
    lDistrIpraEndDt = named(new QLabel(pDistrIpraInfo), u"lDistrIpraEndDt"_qs);
    lDistrIpraEndDt->setGeometry(340, 10, 110, 22);

    pDistrIpra = panel(this, u"pDistrIpra"_qs);
    pDistrIpra->setGeometry(913, 50, 420, 480);
    lDescFio = named(new QLabel(u"ФИО владельца ИПРА"_qs, pDistrIpra), u"lDescFio"_qs);
    lDescFio->setGeometry(8, 4, 300, 22);
    lPersFio = nameLabel(pDistrIpra, u"lPersFio"_qs);
    lPersFio->setGeometry(8, 26, 400, 54);
    lDescBDate = named(new QLabel(u"Дата рождения"_qs, pDistrIpra), u"lDescBDate"_qs);
    lDescBDate->setGeometry(8, 86, 140, 22);
    lPersBDate = named(new QLabel(pDistrIpra), u"lPersBDate"_qs);
    lPersBDate->setGeometry(150, 86, 200, 22);
    Label2 = named(new QLabel(u"СНИЛС"_qs, pDistrIpra), u"Label2"_qs);
    Label2->setGeometry(8, 110, 140, 22);
    lPersSnils = named(new QLabel(pDistrIpra), u"lPersSnils"_qs);
    lPersSnils->setGeometry(150, 110, 200, 22);
    Label3 = named(new QLabel(u"Документ"_qs, pDistrIpra), u"Label3"_qs);
    Label3->setGeometry(8, 136, 200, 22);
    mPersDoc = named(new DetailMemo(pDistrIpra), u"mPersDoc"_qs);
    mPersDoc->setGeometry(8, 158, 400, 90);
    Label1 = named(new QLabel(u"Контактные данные"_qs, pDistrIpra), u"Label1"_qs);
    Label1->setGeometry(8, 254, 200, 22);
    mPersAddr = named(new DetailMemo(pDistrIpra, false), u"mPersAddr"_qs);
    mPersAddr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mPersAddr->setGeometry(8, 276, 400, 0);

    pDistRepr = panel(this, u"pDistRepr"_qs);
    pDistRepr->setGeometry(913, 535, 420, 200);
    Label4 = named(new QLabel(u"Представитель"_qs, pDistRepr), u"Label4"_qs);
    Label4->setGeometry(8, 4, 200, 22);
    lReprFio = nameLabel(pDistRepr, u"lReprFio"_qs);
    lReprFio->setGeometry(8, 26, 400, 54);
    Label5 = named(new QLabel(u"Документ"_qs, pDistRepr), u"Label5"_qs);
    Label5->setGeometry(8, 86, 200, 22);
    mReprDoc = named(new DetailMemo(pDistRepr), u"mReprDoc"_qs);
    mReprDoc->setGeometry(8, 108, 400, 90);
    pDistRepr->hide();
}

void DistributePage::buildAssignment() {
    pRespMO = panel(this, u"pRespMO"_qs);
    pRespMO->setGeometry(8, 455, 900, 190);
    lDescSendMo =
        named(new QLabel(u"Направившая  медицинская организация"_qs, pRespMO), u"lDescSendMo"_qs);
    lDescSendMo->setGeometry(5, 6, 500, 22);
    lSendMo = named(new QLabel(pRespMO), u"lSendMo"_qs);
    lSendMo->setAutoFillBackground(true);
    QPalette p = lSendMo->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    p.setColor(QPalette::WindowText, Qt::black);
    lSendMo->setPalette(p);
    lSendMo->setGeometry(5, 30, 880, 26);
    lDescSelectRespMo =
        named(new QLabel(u"Выбрать ответственную медицинскую организацию"_qs, pRespMO),
              u"lDescSelectRespMo"_qs);
    lDescSelectRespMo->setGeometry(5, 66, 500, 22);
    cbRespMOlist = named(new QComboBox(pRespMO), u"cbRespMOlist"_qs);
    cbRespMOlist->setEditable(false);
    cbRespMOlist->setGeometry(5, 90, 890, 30);
    // Only the user's choice counts as a change; the page's own selections
    // decide the button themselves.
    connect(cbRespMOlist, &QComboBox::activated, this,
            action(this, [this] { cbRespMOlistChange(); }));
    bSetRespMo = named(new QPushButton(u"Назначить"_qs, pRespMO), u"bSetRespMo"_qs);
    bSetRespMo->setGeometry(5, 130, 200, 34);
    bSetRespMo->setEnabled(false);
    connect(bSetRespMo, &QPushButton::clicked, this, action(this, [this] { bSetRespMoClick(); }));
}

void DistributePage::bind() {
    if (bound_)
        return;
    dbgDistrIpra->setDataSource(dm->dsDistrIpra, listColumns());
    bound_ = true;
}

void DistributePage::arrange(const QSize& pcMain, const QSize& page) {
    dbgDistrIpra->resize(roundEven(2.0 * pcMain.width() / 3) - 50, roundEven(page.height() / 2.0));
    pDistrIpra->move(rightOf(dbgDistrIpra) + 5, pDistrIpra->y());
    pDistrIpra->resize(pcMain.width() - pDistrIpra->x() - 15, pDistrIpra->height());
    pDistrIpraInfo->move(pDistrIpra->x(), pDistrIpraInfo->y());
    const int memoWidth = pDistrIpra->width() - 20;
    for (QWidget* w : {static_cast<QWidget*>(mPersDoc), static_cast<QWidget*>(mPersAddr),
                       static_cast<QWidget*>(lPersFio), static_cast<QWidget*>(mReprDoc)})
        w->resize(memoWidth, w->height());
    fitAddressMemo();  // the tab may have been shown at the designed width
    pDistRepr->setGeometry(pDistrIpra->x(), bottomOf(pDistrIpra) + 5, pDistrIpra->width(),
                           page.height() - (bottomOf(pDistrIpra) + 5) - 5);
    const int respTop = bottomOf(dbgDistrIpra) + 5;
    pRespMO->setGeometry(dbgDistrIpra->x(), respTop, dbgDistrIpra->width(),
                         page.height() - respTop - 5);
    cbRespMOlist->resize(pRespMO->width() - 10, cbRespMOlist->height());
}

}  // namespace korvel
