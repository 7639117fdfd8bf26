/*
 * Builds the distribution page and ties its widgets to the shared queries in dm. The constructor
 * only creates and arranges widgets; bind, run at the start of the entry points that need the
 * list, attaches the grid and creates the list control once. From then on a moved row, a click on
 * the current row or a reloaded list leads to dbgDistrIpraCellClick, which refills the detail
 * panels and the assignment box. Picking an organisation enables the button, and pressing it
 * starts the assignment.
 */
#include "pages/distribute/distribute_page.h"
#include "pages/reports/sheet_dialog.h"

#include "data/dm.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/distr_filters.h"
#include "pages/distribute/row_colours.h"
#include "pages/flow_layout.h"
#include "pages/grid/db_grid.h"
#include "pages/history/history_button.h"
#include "pages/layout_helpers.h"
#include "pages/lists/close_ipra_button.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/list_header.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/search_combo.h"
#include "pages/ui_state.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "records/deadline_alert.h"
#include "records/org.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>

namespace korvel {

namespace {

QFrame* panel(QWidget* parent, const QString& name) {
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// A value beside its caption: selectable, and whole in its hint when it is cut.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* l = named(new QLabel(parent), name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A visible entry gives the query field, its caption and a width; a hidden one gives just the
// field. Other code also asks rawValue for fields that have no column here, such as mo_udt for an
// assignment and state for the row colours, so those depend on the query and not on this list.
QList<GridColumn> listColumns() {
    return {wholeText({u"prgnum"_qs, u"№ ИПРА"_qs, 150}, kIpraNumberSample),
            wholeText({u"prgdt"_qs, u"Дата разраб."_qs, 110}, kDateSample),
            {u"lname"_qs, u"Фамилия"_qs, 130},
            {u"fname"_qs, u"Имя"_qs, 110},
            {u"sname"_qs, u"Отчество"_qs, 130},
            wholeText({u"bdate"_qs, u"Дата рожд."_qs, 100}, kDateSample),
            wholeText({u"snils"_qs, u"СНИЛС"_qs, 130}, kSnilsSample),
            {u"docnum"_qs, u"№ прот"_qs, 130},
            wholeText({u"docdt"_qs, u"Дата прот."_qs, 100}, kDateSample),
            wholeText({u"dt"_qs, u"Дата выдачи"_qs, 100}, kDateSample),
            {u"udt"_qs, u"Изменена"_qs, 170},
            {u"resp_mo"_qs, u"Ответственная организация"_qs, 220},
            {u"state_text"_qs, u"Состояние"_qs, 130},
            {u"newer_ipra"_qs, u"Более новая"_qs, 170},
            hiddenColumn(u"id"_qs),
            hiddenColumn(u"okr_id"_qs),
            hiddenColumn(u"nreg"_qs),
            hiddenColumn(u"gndr"_qs),
            hiddenColumn(u"oivid"_qs),
            hiddenColumn(u"prg"_qs),
            hiddenColumn(u"ch_send_mo"_qs),
            hiddenColumn(u"ch_send_mo_id"_qs),
            hiddenColumn(u"resp_mo_id"_qs)};
}

}  // namespace

// buildLayout comes last because it places what the other steps create: the tools, the other IPRAs
// view, the assignment panel and the detail panels.
DistributePage::DistributePage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsDistribute"_qs);
    buildList();
    buildDetails();
    buildAssignment();
    buildListTools();
    buildLayout();
    // Swapping with an empty vector gives the memory back, which clear() need not do. The function
    // holds this, so the page has to be alive when the shell runs it.
    shell_.addTearDown([this] { std::vector<int>().swap(respMoIds_); });
}

DistributePage::~DistributePage() = default;

void DistributePage::buildList() {
    rgrpDistIpra = named(new QGroupBox(this), u"rgrpDistIpra"_qs);
    rgrpDistIpraItems = new QButtonGroup(this);
    // One line while the width allows, the items going on to a second one when not.
    auto* row = new FlowLayout(rgrpDistIpra, 24);
    row->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < int(distrFilters().size()); ++i) {
        auto* item = new QRadioButton(distrFilters()[size_t(i)].caption, rgrpDistIpra);
        // The button's id is its index in distrFilters: rgrpDistIpraClick looks the filter up by
        // checkedId, and otherIpraChosen and showWorkList pick buttons by the same numbers.
        // Reordering the filters means changing those numbers too.
        rgrpDistIpraItems->addButton(item, i);
        row->addWidget(item);
    }
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grows.setHeightForWidth(true);
    rgrpDistIpra->setSizePolicy(grows);
    // idClicked comes from the user's clicks and not from setChecked, so code that checks a button
    // must apply the filter itself, as otherIpraChosen does.
    rgrpDistIpraItems->button(kDefaultDistrFilter)->setChecked(true);
    connect(rgrpDistIpraItems, &QButtonGroup::idClicked, this,
            action(this, [this] { rgrpDistIpraClick(); }));
    bDistrRefresh = refreshButton(this, u"bDistrRefresh"_qs);

    dbgDistrIpra = named(new DbGrid(this), u"dbgDistrIpra"_qs);
    AddSheetAction(*dbgDistrIpra);
    // Today() and alertPeriod are read at each call instead of being captured, so a page left open
    // past midnight colours its rows by the new date when they are next painted. A row counts as
    // distributed when resp_mo_id is not NULL.
    dbgDistrIpra->setRowColours([this](int row, bool selected) {
        const QVariant resp = dbgDistrIpra->rawValue(row, u"resp_mo_id"_qs);
        return distrRowColours(
            dbgDistrIpra->rawValue(row, u"state"_qs), resp.isValid() && !resp.isNull(),
            dbgDistrIpra->rawValue(row, u"strenddt"_qs), selected, Today(), alertPeriod);
    });
    // The panels follow the current row however it moved; a click on the row already
    // current shows it afresh, as a click always did.
    connect(dbgDistrIpra, &DbGrid::currentRowMoved, this,
            action(this, [this] { dbgDistrIpraCellClick(); }));
    // A click that moved the row has already refilled the panels through currentRowMoved; without
    // this test the detail queries would run twice for it.
    connect(dbgDistrIpra, &DbGrid::cellClick, this, action(this, [this] {
                if (!dbgDistrIpra->lastClickMovedRow())
                    dbgDistrIpraCellClick();
            }));
}

void DistributePage::buildDetails() {
    pDistrIpraInfo = panel(this, u"pDistrIpraInfo"_qs);
    lbl10 = named(new QLabel(u"№ ИПРА"_qs, pDistrIpraInfo), u"lbl10"_qs);
    lDistrIpraNum = valueLabel(pDistrIpraInfo, u"lDistrIpraNum"_qs);
    lbl12 = named(new QLabel(u"Срок до"_qs, pDistrIpraInfo), u"lbl12"_qs);
    lDistrIpraEndDt = valueLabel(pDistrIpraInfo, u"lDistrIpraEndDt"_qs);
    // The number and the term on one line while the width allows.
    auto* info = new FlowLayout(pDistrIpraInfo, 24);
    for (auto [caption, value] :
         {std::pair{lbl10, lDistrIpraNum}, std::pair{lbl12, lDistrIpraEndDt}}) {
        // The caption and its value share one widget, so when the line wraps they move down
        // together and a value is never parted from its caption.
        auto* pair = new QWidget(pDistrIpraInfo);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        caption->setParent(pair);
        value->setParent(pair);
        row->addWidget(caption);
        row->addWidget(value);
        info->addWidget(pair);
    }
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grows.setHeightForWidth(true);
    pDistrIpraInfo->setSizePolicy(grows);

    pDistrIpra = panel(this, u"pDistrIpra"_qs);
    lDescFio = named(new QLabel(u"ФИО владельца ИПРА"_qs, pDistrIpra), u"lDescFio"_qs);
    lPersFio = personNameLabel(pDistrIpra, u"lPersFio"_qs);
    lDescBDate = named(new QLabel(u"Дата рождения"_qs, pDistrIpra), u"lDescBDate"_qs);
    lPersBDate = valueLabel(pDistrIpra, u"lPersBDate"_qs);
    Label2 = named(new QLabel(u"СНИЛС"_qs, pDistrIpra), u"Label2"_qs);
    lPersSnils = valueLabel(pDistrIpra, u"lPersSnils"_qs);
    Label3 = named(new QLabel(u"Документ"_qs, pDistrIpra), u"Label3"_qs);
    mPersDoc = named(new DetailMemo(pDistrIpra), u"mPersDoc"_qs);
    // Room for the four lines documentLines makes of one document, plus 12 pixels: at a line
    // spacing of 16 that is 76. Further documents scroll unless the memo gets more height.
    mPersDoc->setMinimumHeight(4 * mPersDoc->fontMetrics().lineSpacing() + 12);
    Label1 = named(new QLabel(u"Контактные данные"_qs, pDistrIpra), u"Label1"_qs);
    mPersAddr = named(new DetailMemo(pDistrIpra, false), u"mPersAddr"_qs);
    // The bar takes its width from the text at any height, so setting a new height does not change
    // the wrapping that the height was counted from.
    mPersAddr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo has no height until ShowDistrAddresses fills it and fits it to its lines.
    mPersAddr->setFixedHeight(0);
    // Brings the memo's resizes to eventFilter, which fits the height again when the width has
    // changed.
    mPersAddr->installEventFilter(this);
    auto* owner = new QVBoxLayout(pDistrIpra);
    owner->addWidget(lDescFio);
    owner->addWidget(lPersFio);
    auto* pairs = new QGridLayout;
    pairs->addWidget(lDescBDate, 0, 0);
    pairs->addWidget(lPersBDate, 0, 1);
    pairs->addWidget(Label2, 1, 0);
    pairs->addWidget(lPersSnils, 1, 1);
    pairs->setColumnStretch(1, 1);
    owner->addLayout(pairs);
    owner->addWidget(Label3);
    owner->addWidget(mPersDoc);
    owner->addWidget(Label1);
    owner->addWidget(mPersAddr);

    pDistRepr = panel(this, u"pDistRepr"_qs);
    Label4 = named(new QLabel(u"Представитель"_qs, pDistRepr), u"Label4"_qs);
    lReprFio = personNameLabel(pDistRepr, u"lReprFio"_qs);
    Label5 = named(new QLabel(u"Документ"_qs, pDistRepr), u"Label5"_qs);
    mReprDoc = named(new DetailMemo(pDistRepr), u"mReprDoc"_qs);
    mReprDoc->setMinimumHeight(4 * mReprDoc->fontMetrics().lineSpacing() + 12);
    auto* repr = new QVBoxLayout(pDistRepr);
    repr->addWidget(Label4);
    repr->addWidget(lReprFio);
    repr->addWidget(Label5);
    repr->addWidget(mReprDoc, 1);
    // setDetailPanelsVisible leaves this panel out: ShowDistrDocs shows it for an IPRA with a
    // representative, and dbgDistrIpraCellClick hides it when the list is empty.
    pDistRepr->hide();
}

void DistributePage::buildAssignment() {
    pRespMO = panel(this, u"pRespMO"_qs);
    lDescSendMo =
        named(new QLabel(u"Направившая медицинская организация"_qs, pRespMO), u"lDescSendMo"_qs);
    lSendMo = named(new QLabel(pRespMO), u"lSendMo"_qs);
    lSendMo->setWordWrap(true);
    lSendMo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A label does not paint its Window colour unless it fills its background. The text colour is
    // set along with the yellow, so a theme with light text stays readable on it.
    lSendMo->setAutoFillBackground(true);
    QPalette p = lSendMo->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    p.setColor(QPalette::WindowText, Qt::black);
    lSendMo->setPalette(p);
    lDescSelectRespMo =
        named(new QLabel(u"Выбрать ответственную медицинскую организацию"_qs, pRespMO),
              u"lDescSelectRespMo"_qs);
    lDescSelectRespMo->setWordWrap(true);
    // respMoIds_ holds the organisation ids by item position, and LoadRespMoList fills both.
    // Sorting the box or inserting an item elsewhere would assign a different organisation from
    // the one shown.
    cbRespMOlist = named(new QComboBox(pRespMO), u"cbRespMOlist"_qs);
    fitLongItems(cbRespMOlist);
    SearchByTyping(cbRespMOlist);
    // Only the user's choice counts as a change; the page's own selections
    // decide the button themselves.
    connect(cbRespMOlist, &QComboBox::activated, this,
            action(this, [this] { cbRespMOlistChange(); }));
    bSetRespMo = named(new QPushButton(u"Назначить"_qs, pRespMO), u"bSetRespMo"_qs);
    // The button opens only for a chosen item with a name. bSetRespMoClick also disables it while
    // an assignment runs, then lets cbRespMOlistChange decide its state again.
    bSetRespMo->setEnabled(false);
    connect(bSetRespMo, &QPushButton::clicked, this, action(this, [this] { bSetRespMoClick(); }));

    auto* column = new QVBoxLayout(pRespMO);
    column->addWidget(lDescSendMo);
    column->addWidget(lSendMo);
    column->addWidget(lDescSelectRespMo);
    column->addWidget(cbRespMOlist);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bSetRespMo);
    buttons->addStretch(1);
    // A function is passed, not a row, so the row is looked up in the query when it is called and
    // is not fixed while the page is being built. The history button gets its row the same way.
    bCloseIpra =
        new CloseIpraButton(pRespMO, [] { return CloseIpraButton::rowOf(dm->adoqDistrIpra); });
    // The whole list is read again, not just the row: the undistributed filter leaves out closed
    // IPRAs, so the row may no longer belong to it.
    connect(bCloseIpra, &CloseIpraButton::changed, this, action(this, [this] { refresh(); }));
    buttons->addWidget(bCloseIpra);
    buttons->addWidget(
        new HistoryButton(pRespMO, [] { return HistoryButton::currentRow(dm->adoqDistrIpra); }));
    column->addLayout(buttons);
    column->addStretch(1);
}

// The list with its filter above and the assignment below, two thirds of the width; the
// detail panels in the last third, scrolling when the window is short.
void DistributePage::buildLayout() {
    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    listBar = new QHBoxLayout;
    listBar->addWidget(rgrpDistIpra, 1);
    listBar->addWidget(bDistrRefresh);
    // The cast relies on buildListTools having given pDistrTools a QVBoxLayout. Index 0 puts the
    // filter and the refresh button above the search.
    static_cast<QVBoxLayout*>(pDistrTools->layout())->insertLayout(0, listBar);
    leftColumn->addWidget(new ListHeader(pDistrTools, u"sbDistrTools"_qs));
    splDistrList = named(new QSplitter(Qt::Vertical, left), u"splDistrList"_qs);
    // Dragging the handle cannot squeeze the list or the assignment panel away completely.
    splDistrList->setChildrenCollapsible(false);
    splDistrList->addWidget(dbgDistrIpra);
    splDistrList->addWidget(scrolling(pRespMO, u"sbRespMO"_qs));
    leftColumn->addWidget(splDistrList, 1);

    auto* details = new QWidget;
    detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->addWidget(pDistrIpraInfo);
    detailsColumn->addWidget(pDistrIpra);
    detailsColumn->addWidget(otherDistr);
    detailsColumn->addWidget(pDistRepr);
    // The stretch takes the spare height, so the panels keep to the top when some of them are
    // hidden.
    detailsColumn->addStretch(1);

    splDistr = named(new QSplitter(Qt::Horizontal, this), u"splDistr"_qs);
    splDistr->setChildrenCollapsible(false);
    splDistr->addWidget(left);
    splDistr->addWidget(scrolling(details, u"sbDistrDetails"_qs));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(splDistr);
    rememberSplitter(splDistr, u"splDistr"_qs, {2, 1});
    rememberSplitter(splDistrList, u"splDistrList"_qs, {1, 1});
}

// Attaches the page to its data once; later calls return at once. listDistr_ exists only after
// this, so a method that uses the list from outside the page's own signals has to call it first,
// as refresh and showWorkList do.
void DistributePage::bind() {
    if (bound_)
        return;
    dbgDistrIpra->setDataSource(dm->dsDistrIpra, listColumns());
    // Several rows may be chosen (Shift, Ctrl, Shift with the arrows) for one assignment;
    // the button says how many it will write.
    dbgDistrIpra->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This has to come after setDataSource: a Qt view gets a new selection model when its model is
    // set, and a connection made to an earlier one would no longer report the selection.
    connect(dbgDistrIpra->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const size_t n = selectedRows().size();
        // The limit matches bSetRespMoClick, which takes the batch path for more than one row.
        // Five rows read «Назначить (5 ИПРА)»; one or none keeps the plain caption.
        bSetRespMo->setText(n > 1 ? u"Назначить (%1 ИПРА)"_qs.arg(n) : u"Назначить"_qs);
    });
    bound_ = true;
    listDistr_ = new IpraListControl(dm->adoqDistrIpra, dm->adoqWorkCounts, *dbgDistrIpra,
                                     *searchDistr, *workDistr, this);
    // The same default index checks the radio button in buildList, so the list's first reading
    // agrees with the button shown.
    const DistrFilter& f = distrFilters()[size_t(kDefaultDistrFilter)];
    listDistr_->setOwn({f.condition, {}}, u"prgdt"_qs);
    listDistr_->setEmptyText(f.empty);
    // rgrpDistIpraClick and showWorkList reload the list without refilling the panels themselves;
    // they rely on this connection, or the panels could go on showing an IPRA from the previous
    // list.
    connect(listDistr_, &IpraListControl::reloaded, this,
            action(this, [this] { dbgDistrIpraCellClick(); }));
}

// The panels are refilled after the reading, since the current row may hold other values by then
// or the list may have become empty.
void DistributePage::refresh() {
    bind();
    listDistr_->reread();
    dbgDistrIpraCellClick();
}

}  // namespace korvel
