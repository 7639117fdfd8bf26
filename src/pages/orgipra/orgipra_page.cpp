#include "pages/orgipra/orgipra_page.h"
#include "pages/layout_helpers.h"
#include "pages/reports/sheet_dialog.h"
#include "pages/ui_state.h"
#include "pages/widgets.h"

#include "data/dm.h"
#include "lists/work_lists.h"
#include "pages/executors/executor_list.h"
#include "pages/grid/db_grid.h"
#include "pages/history/history_button.h"
#include "pages/ipra_row_marks.h"
#include "pages/lists/close_ipra_button.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/list_header.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/orgipra/case_list_colours.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_tab_widget.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/named_ids.h"
#include "pages/orgipra/results_panel.h"
#include "platform/action.h"
#include "records/deadline_alert.h"
#include "records/event_detail.h"
#include "records/event_types.h"
#include "records/org.h"
#include "records/prg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace korvel {

namespace {

QList<GridColumn> caseListColumns() {
    return {
        wholeText({u"prgnum"_qs, u"№ ИПРА"_qs, 108}, kIpraNumberSample),
        wholeText({u"prgdt"_qs, u"Дата разраб."_qs, 91}, kDateSample),
        {u"lname"_qs, u"Фамилия"_qs, 98},
        {u"fname"_qs, u"Имя"_qs, 90},
        {u"sname"_qs, u"Отчество"_qs, 96},
        wholeText({u"bdate"_qs, u"Дата рожд."_qs}, kDateSample),
        wholeText({u"snils"_qs, u"СНИЛС"_qs}, kSnilsSample),
        {u"docnum"_qs, u"№ прот."_qs, 75},
        wholeText({u"docdt"_qs, u"Дата прот."_qs}, kDateSample),
        {u"ch_send_mo"_qs, u"Направившая организация"_qs, 93},
        {u"resp_mo"_qs, u"Ответств организац."_qs},
        wholeText({u"dt"_qs, u"Дата выдачи"_qs}, kDateSample),
        {u"state_text"_qs, u"Состояние"_qs, 130},
        {u"newer_ipra"_qs, u"Более новая"_qs, 170},
        BureauColumn(),
        {u"id"_qs, {}, 0, true},
        {u"okr_id"_qs, {}, 0, true},
        {u"nreg"_qs, {}, 0, true},
        {u"gndr"_qs, {}, 0, true},
        {u"oivid"_qs, {}, 0, true},
        {u"prg"_qs, {}, 0, true},
        {u"ch_send_mo_id"_qs, {}, 0, true},
        {u"resp_mo_id"_qs, {}, 0, true},
        optionalColumn(u"udt"_qs),
        hiddenColumn(u"bureau_version"_qs),
    };
}

QStringList itemsOf(const QComboBox& combo) {
    QStringList out;
    out.reserve(combo.count());
    for (int i = 0; i < combo.count(); ++i)
        out.append(combo.itemText(i));
    return out;
}

}  // namespace

OrgIpraPage::OrgIpraPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsOrgIpra"_qs);

    dbgOrgIpra = new DbGrid(this);
    dbgOrgIpra->setObjectName(u"dbgOrgIpra"_qs);
    AddSheetAction(*dbgOrgIpra);
    // The program's one font scheme, as in the distribution list (no font of its own).
    dbgOrgIpra->setRowColours([this](int row, bool selected) {
        const QVariant resp = dbgOrgIpra->rawValue(row, u"resp_mo_id"_qs);
        return CaseRowColours(dbgOrgIpra->rawValue(row, u"state"_qs),
                              dbgOrgIpra->rawValue(row, u"strenddt"_qs), selected, Today(),
                              alertPeriod, !resp.isValid() || !resp.isNull());
    });
    dbgOrgIpra->setCellColours([this](int row, const QString& field) {
        return field == u"bureau_text" ? BureauCellColour(dbgOrgIpra->rawValue(row, field))
                                       : QColor();
    });
    dbgOrgIpra->allowManyRows();
    // The case shown follows the current row: at once on a click, a moment after the
    // keys (or the wheel) stop moving it, so that holding a key does not load every case
    // on the way.
    followCase_.setSingleShot(true);
    followCase_.setInterval(kFollowDelayMs);
    connect(&followCase_, &QTimer::timeout, this, action(this, [this] { dbgOrgIpraCellClick(); }));
    connect(dbgOrgIpra, &DbGrid::currentRowMoved, this, [this] {
        if (!pEvnt->isOpen())
            followCase_.start();
    });
    connect(dbgOrgIpra, &DbGrid::cellClick, this, action(this, [this] {
                followCase_.stop();
                dbgOrgIpraCellClick();
            }));
    bOrgIpraRefresh = refreshButton(this, u"bOrgIpraRefresh"_qs);
    casePanels = new CasePanels(this);
    buildListTools();

    pOrgEvnts = new QGroupBox(u"Типы мероприятий"_qs, this);
    pOrgEvnts->setObjectName(u"pOrgEvnts"_qs);
    pcEvnts = new EventTabWidget(pOrgEvnts);
    pcEvnts->setObjectName(u"pcEvnts"_qs);
    auto* events = new QVBoxLayout(pOrgEvnts);
    events->addWidget(pcEvnts);
    pResults = new ResultsPanel(this);
    connect(pcEvnts, &QTabWidget::currentChanged, this,
            action(this, [this] { pResults->showGroup(activeType()); }));
    pcEvnts->setCornerWidget(new HistoryButton(
        pOrgEvnts,
        [this] {
            return CurrentCase
                       ? std::pair(int(CurrentCase->id), CurrentCase->number.text().trimmed())
                       : std::pair(0, QString());
        },
        {0, 8, 10}));
    // In the IPRA's own panel, which every shown case has (a case without groups has no
    // event types).
    bCloseIpra = new CloseIpraButton(casePanels->pOrgIpraInfo, [this] { return caseRow(); });
    connect(bCloseIpra, &CloseIpraButton::changed, this, action(this, [this] {
                refresh();
                dbgOrgIpraCellClick();  // the case's marks follow its closure
            }));
    static_cast<QBoxLayout*>(casePanels->pOrgIpraInfo->layout())
        ->addWidget(bCloseIpra, 0, Qt::AlignRight);
    for (int page = 0; page < int(eventTabs.size()); ++page) {
        auto* tab = new EventTypeTab(page, pcEvnts);
        eventTabs[size_t(page)] = tab;
        pcEvnts->addTab(tab, TypeCaption(page));
        connect(tab->cbSubType, &QComboBox::activated, this,
                action(this, [this] { cbSubType1Change(); }));
        connect(tab->sgEvents, &EventGrid::cellSelected, this,
                action(this, [this, grid = tab->sgEvents](int row, int column) {
                    sgEvents1SelectCell(grid, column, row);
                }));
    }
    pOrgEvnts->hide();
    buildLayout();

    pEvnt = new EventEditor(*this, shell);
    pEvnt->setProperty("floating", true);  // placed over the event grid while open
    cbEvRes = pEvnt->cbEvRes;

    shell_.addSetUp(SetUpStep::Dictionary, [] { LoadDictionary(); });
    shell_.addTearDown([] { ReleaseDictionary(); });
}

// Defined here, where prg.h makes TPRG complete, because the unique_ptr in CurrentCase needs the
// full type to delete it.
OrgIpraPage::~OrgIpraPage() = default;

// The case list over the event types, two thirds of the width, under the list's tools; the
// case's panels in the last third, scrolling when the window is short.
void OrgIpraPage::buildLayout() {
    splOrgIpraList = new QSplitter(Qt::Vertical);
    splOrgIpraList->setObjectName(u"splOrgIpraList"_qs);
    splOrgIpraList->setChildrenCollapsible(false);
    splOrgIpraList->addWidget(dbgOrgIpra);
    splOrgIpraList->addWidget(pOrgEvnts);

    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    listBar = new QHBoxLayout;
    listBar->addWidget(searchOrg, 1);
    listBar->addWidget(bOrgIpraRefresh);
    static_cast<QVBoxLayout*>(pOrgTools->layout())->insertLayout(0, listBar);
    leftColumn->addWidget(new ListHeader(pOrgTools, u"sbOrgIpraTools"_qs));
    leftColumn->addWidget(splOrgIpraList, 1);

    auto* panels = new QWidget;
    detailsColumn = new QVBoxLayout(panels);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->addWidget(casePanels->pOrgIpraInfo);
    detailsColumn->addWidget(casePanels->pOrgPers);
    detailsColumn->addWidget(otherOrg);
    detailsColumn->addWidget(casePanels->pOrgRepr);
    detailsColumn->addWidget(pResults);
    detailsColumn->addStretch(1);

    splOrgIpra = new QSplitter(Qt::Horizontal, this);
    splOrgIpra->setObjectName(u"splOrgIpra"_qs);
    splOrgIpra->setChildrenCollapsible(false);
    splOrgIpra->addWidget(left);
    splOrgIpra->addWidget(scrolling(panels, u"sbOrgIpraPanels"_qs));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(splOrgIpra);
    rememberSplitter(splOrgIpra, u"splOrgIpra"_qs, {2, 1});
    rememberSplitter(splOrgIpraList, u"splOrgIpraList"_qs, {1, 2});
}

void OrgIpraPage::bindCaseList() {
    // The page is built with the main window, before the data module exists.
    if (caseListBound_)
        return;
    dbgOrgIpra->setDataSource(dm->dsOrgIpra, caseListColumns());
    caseListBound_ = true;
    listOrg_ = new IpraListControl(dm->adoqOrgIpra, dm->adoqWorkCounts, *dbgOrgIpra, *searchOrg,
                                   *workOrg, this);
    listOrg_->sql().setBureauColumns(true);
    connect(listOrg_, &IpraListControl::reloaded, this, action(this, [this] {
                showMarkSent();
                if (dm->adoqOrgIpra.recordCount() == 0)
                    showNoCase();
                else
                    dbgOrgIpraCellClick();
            }));
}

void OrgIpraPage::tabShown() {
    bindCaseList();
    // The reviewer's list holds the sent cases of every organisation; any other level's
    // the cases of its own organisation.
    if (curOrg && curOrg->lvl == 8) {
        listOrg_->setOwn(reviewerOwnCondition(), u"prgdt desc"_qs);
        listOrg_->setEmptyText(u"Нет ИПРА с отправленными на проверку мероприятиями"_qs);
        listOrg_->loadOrganisations(dm->adoqTmp);
    } else {
        listOrg_->setOwn(
            {u"resp_mo_id=:resp_mo_id"_qs, {{u"resp_mo_id"_qs, curOrg ? int(curOrg->id) : 0}}},
            u"prgdt desc"_qs);
        listOrg_->setEmptyText(u"Организации пока не назначено ни одной ИПРА"_qs);
    }
    showMarkSent();
    // Read afresh, on the case it stood on.
    listOrg_->reread();
    WriteGridTitles();
    // An editor left open while another tab was visited keeps the result it shows.
    if (!pEvnt->isOpen())
        LoadResultList();
    // The panels show the row the list stands on, from the first showing on.
    // A case that cannot load says so and leaves the list shown.
    const Query& q = dm->adoqOrgIpra;
    if (!pEvnt->isOpen() && !q.eof() && q.field(u"id"_qs).asInteger() != shownRowKey_)
        runAction(this, [this] { dbgOrgIpraCellClick(); });
}

void OrgIpraPage::refresh() {
    bindCaseList();
    // A query that was never opened has no condition or order yet, so the full showing is done
    // instead, which sets both and reads the list.
    if (!dm->adoqOrgIpra.isOpen()) {
        tabShown();
        return;
    }
    RefreshCaseList();
}

void OrgIpraPage::WriteGridTitles() {
    for (EventTypeTab* tab : eventTabs)
        tab->sgEvents->writeTitles();
}

void OrgIpraPage::LoadResultList() {
    // Emptying the combo drops the result chosen in the editor, which is why tabShown comes here
    // only while the editor is closed.
    cbEvRes->clear();
    NamedIds results = LoadResults();
    cbEvRes->addItems(results.names);
    ResultIds = std::move(results.ids);
    // Adding items to an empty combo makes Qt select the first one; -1 leaves no result chosen.
    cbEvRes->setCurrentIndex(-1);
}

void OrgIpraPage::FillSubtypes(int type) {
    FillSubtypes(type, LoadSubtypes(type));
}

void OrgIpraPage::FillSubtypes(int type, NamedIds subtypes) {
    // Type 4 gives page 2; a code outside the four, such as 7, gives -1 and leaves every combo as
    // it was.
    const int page = PageOfType(type);
    if (page < 0)
        return;
    QComboBox* combo = eventTabs[size_t(page)]->cbSubType;
    combo->clear();
    combo->addItems(subtypes.names);
    combo->setCurrentIndex(-1);
    // Replaced together with the items above: cbSubType1Change reads the id at the position of the
    // chosen item.
    SubtypeIds[size_t(page)] = std::move(subtypes.ids);
}

void OrgIpraPage::FillEventGrid(int type) {
    const EventTypeTab* tab = tabOfType(type);
    if (!tab)
        return;
    // The count comes from the combo, so FillSubtypes must have run for this type first; otherwise
    // the subtypes left from before decide whether the add row appears.
    fillGrid(type, std::nullopt, tab->cbSubType->count() == 0);
}

void OrgIpraPage::FillEventGridBySubtype(int type, int subtype) {
    fillGrid(type, subtype, true);
}

void OrgIpraPage::fillGrid(int type, std::optional<int> subtype, bool addRow) {
    EventGrid* grid = gridOfType(type);
    if (!grid)
        return;
    // A case click reads the dictionary and the events once for all its grids.
    if (!fillingCase_)
        LoadDictionary();
    grid->clearRows();
    if (!CurrentCase)
        return;
    if (!fillingCase_)
        CurrentCase->LoadEventDetails();
    const QStringList results = itemsOf(*cbEvRes);
    const EventGridLookups lookups{
        {DictionaryNames, DictionaryIds}, {ExecutorNames, ExecutorIds}, {results, ResultIds}};
    QList<EventGridRow> rows = EventRows(CurrentCase->eventDetails, type, subtype, lookups);
    if (addRow)
        rows.append(AddEventRow());
    // A case click fills the grids of the closed tabs as well; they fit their rows when opened.
    grid->setRows(rows, fillingCase_ ? EventGrid::Fit::WhenShown : EventGrid::Fit::Now);
    QHash<int, QString> hints;
    for (const EventReturn& r : std::as_const(CurrentCase->eventReturns))
        hints.insert(r.eventId, r.hint());
    grid->markReturns(hints);
}

void OrgIpraPage::cbSubType1Change() {
    // The combo that was used sits on the visible tab, and tabs are added in page order, so the
    // current index leads to its tab and its ids.
    const int page = pcEvnts->currentIndex();
    const EventTypeTab* tab = eventTabs[size_t(page)];
    // By the chosen item rather than its text, so that a subtype without a name still counts.
    const int item = tab->cbSubType->currentIndex();
    const QList<int>& ids = SubtypeIds[size_t(page)];
    // With ids 12 and 15, item 1 gives 15; no chosen item (-1) gives 0, which is passed on as a
    // subtype and not as a request for all events.
    const int subtype = item >= 0 && item < ids.size() ? ids[item] : 0;
    FillEventGridBySubtype(tab->type(), subtype);
}

int OrgIpraPage::activeType() const {
    // With no current tab the index is -1, which becomes type 0.
    return TypeOfPage(pcEvnts->currentIndex());
}

// Null for a code outside the four, so callers must test the result: 99 gives the tab of page 3, 5
// gives null. gridOfType passes that null on.
EventTypeTab* OrgIpraPage::tabOfType(int type) const {
    const int page = PageOfType(type);
    return page < 0 ? nullptr : eventTabs[size_t(page)];
}

EventGrid* OrgIpraPage::gridOfType(int type) const {
    EventTypeTab* tab = tabOfType(type);
    return tab ? tab->sgEvents : nullptr;
}

}  // namespace korvel
