// The execution page's reaction to the user: a case clicked, an event cell selected, the
// editor closed.
#include "data/dm.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/other_ipras_view.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/work_list_bar.h"
#include "pages/orgipra/case_panel_texts.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_tab_widget.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/named_ids.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/results_panel.h"
#include "pages/state_colours.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/event_types.h"
#include "records/org.h"
#include "records/prg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <map>
#include <vector>

namespace korvel {

namespace {

int signedInLevel() {
    return curOrg ? curOrg->lvl : -1;
}

}  // namespace

void OrgIpraPage::dbgOrgIpraCellClick() {
    Query& q = dm->adoqOrgIpra;
    if (!q.isOpen() || q.recordCount() == 0 || pEvnt->isOpen())
        return;
    const int id = q.field(u"id"_qs).asInteger();
    const QString responsible = q.field(u"resp_mo"_qs).displayText();
    const Field responsibleId = q.field(u"resp_mo_id"_qs);
    // Loaded aside first: a load that fails leaves the case and the panels as they were.
    auto loaded = std::make_unique<TPRG>();
    loaded->LoadCase(id);
    loaded->LoadEventDetails();
    CurrentGroup = nullptr;
    CurrentCase = std::move(loaded);
    shownRowKey_ = id;
    // The events are written only while the case stays with this organisation.
    CaseResponsibleOrgId = responsibleId.isNull() ? 0 : responsibleId.asInteger();
    casePanels->showCase(*CurrentCase, signedInLevel() == 8, responsible);
    showOtherIpras();
    showEventTypes();
    QList<int> types;
    for (const auto& group : CurrentCase->eventGroups)
        types << group->typeId;
    pResults->showCase(id, CaseResponsibleOrgId, types);
    pResults->showGroup(activeType());
    bCloseIpra->follow();
}

// The shown case with its list row's state and newer-IPRA mark (none while the list has
// moved to another row).
CloseIpraButton::Row OrgIpraPage::caseRow() const {
    if (!CurrentCase)
        return {};
    CloseIpraButton::Row row = CloseIpraButton::rowOf(dm->adoqOrgIpra);
    if (row.prgId != int(CurrentCase->id))
        row = {int(CurrentCase->id), {}, false, {}};
    row.number = CurrentCase->number.text().trimmed();
    return row;
}

void OrgIpraPage::showEventTypes() {
    LoadDictionary();
    fillingCase_ = true;
    const auto filled = qScopeGuard([this] { fillingCase_ = false; });
    pOrgEvnts->show();
    // The tabs are settled before any grid is filled, so that only the open page's grid is
    // shown while filling and the hidden ones measure their rows when they are opened.
    std::vector<bool> shown(size_t(pcEvnts->count()), false);
    int first = -1;
    for (const auto& group : CurrentCase->eventGroups) {
        const int page = PageOfType(group->typeId);
        if (page < 0)
            continue;
        shown[size_t(page)] = true;
        if (first < 0)
            first = page;
    }
    for (int page = 0; page < pcEvnts->count(); ++page)
        pcEvnts->setTabVisible(page, shown[size_t(page)]);
    // The open page is the first tab shown (page 0 whenever the case has type 2); a page
    // whose tab is hidden never shows. Without groups nothing shows under the title.
    pcEvnts->setVisible(first >= 0);
    if (first >= 0)
        pcEvnts->setCurrentIndex(first);
    const std::map<int, NamedIds> subtypes = LoadSubtypesOfTypes();
    // A closed IPRA's groups have no deadline to mark, as its row has none.
    const bool closed = caseRow().closed;
    for (const auto& group : CurrentCase->eventGroups) {
        CurrentGroup = group.get();
        const int page = PageOfType(group->typeId);
        if (page < 0)
            continue;
        EventTypeTab* tab = eventTabs[size_t(page)];
        const std::optional<IpraMark> mark =
            closed ? std::nullopt
                   : group->DeadlineMark(CurrentCase->eventDetails, Today(), alertPeriod);
        pcEvnts->setPageColour(page, mark ? MarkColour(*mark) : QColor());
        tab->lTerm->setText(PeriodText(group->periodFrom, group->periodTo));
        const auto of = subtypes.find(group->typeId);
        FillSubtypes(group->typeId, of == subtypes.end() ? NamedIds{} : of->second);
        FillEventGrid(group->typeId);
    }
}

void OrgIpraPage::sgEvents1SelectCell(EventGrid* grid, int column, int row) {
    if (pEvnt->isOpen() || !CurrentCase)
        return;
    const EventGridRow cells = grid->rowAt(row);
    if (cells[kColId].isEmpty() && cells[kColName].isEmpty())
        return;
    const int page = pcEvnts->currentIndex();
    if (page < 0 || page >= int(eventTabs.size()))
        return;
    EventTypeTab* tab = eventTabs[size_t(page)];
    const QComboBox* subtypes = tab->cbSubType;
    pEvnt->lEvntDesc->setText(pcEvnts->tabText(page) + u'/' + subtypes->currentText());
    // By the chosen item, as the grid's filter goes: a subtype without a name still counts.
    const int item = subtypes->currentIndex();
    const QList<int>& ids = SubtypeIds[size_t(page)];
    const int subtype = item >= 0 && item < ids.size() ? ids[item] : 0;
    const int eventId = cells[kColId].isEmpty() ? 0 : cells[kColId].toInt();
    // Any cell of the add row opens a new event, so the subtype is asked for on all of them.
    Q_UNUSED(column);
    if (eventId == 0 && IsAddEventRow(cells) && subtypes->count() > 0 && item < 0) {
        Dialogs::refuse(this, u"Не выбран подтип мероприятия"_qs);
        return;
    }
    pEvnt->OpenEventEditor(eventId, CurrentCase->id, subtype, tab->type());

    followCase_.stop();  // the case under the editor stays the one shown
    placeEditorOver(grid);
    pEvnt->setOpenedAs(cells[kColState].left(3), item);
    setInputOutsideEditor(false);
    pEvnt->show();
    pEvnt->raise();
    pEvnt->focusFirstField();
}

void OrgIpraPage::placeEditorOver(const QWidget* grid) {
    // As large as its controls ask, within the page; over the grid, moved up when it would
    // run off the page's bottom and left when off its right.
    const QSize room = size() - QSize(10, 10);
    pEvnt->resize(pEvnt->wantedSize().boundedTo(room));
    const QPoint at = grid->mapTo(this, QPoint(10, 0));
    int top = at.y(), left = at.x();
    if (top + pEvnt->height() > height())
        top = height() - pEvnt->height() - 5;
    if (left + pEvnt->width() > width())
        left = width() - pEvnt->width() - 5;
    pEvnt->move(qMax(left, 5), qMax(top, 5));
}

void OrgIpraPage::editorClosed() {
    setInputOutsideEditor(true);
    RefreshCaseList();
}

void OrgIpraPage::setInputOutsideEditor(bool on) {
    dbgOrgIpra->setEnabled(on);
    searchOrg->setEnabled(on);
    workOrg->setEnabled(on);
    otherOrg->setEnabled(on);
    pcEvnts->setEnabled(on);
}

void OrgIpraPage::RefreshCaseList() {
    Query& q = dm->adoqOrgIpra;
    if (!q.isOpen())
        return;  // the list was never shown: nothing to refresh
    const Query::Bookmark mark = q.bookmark();
    q.disableControls();
    const auto resume = qScopeGuard([&q] { q.enableControls(); });
    q.close();
    q.open();
    if (!(CurrentCase && q.locate(u"id"_qs, CurrentCase->id)))
        q.gotoBookmark(mark);
    if (listOrg_)
        listOrg_->requestCounts();
}

}  // namespace korvel
