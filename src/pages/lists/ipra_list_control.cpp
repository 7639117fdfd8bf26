/*
 * Keeps a page's IPRA list in step with its search bar, work list bar and column titles. Each of
 * these changes a part of sql_ (search, narrowing, sort), and reload then writes the statement
 * into the query and reopens it. The work list counts come from a second query, run from a timer
 * after the list has been reopened. The list's row signals meanwhile keep the found number
 * current.
 */
#include "pages/lists/ipra_list_control.h"

#include "data/query.h"
#include "lists/work_lists.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/search_bar.h"
#include "pages/lists/work_list_bar.h"
#include "pages/page.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/org.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace korvel {

IpraListControl::IpraListControl(Query& list, Query& counts, DbGrid& grid, SearchBar& search,
                                 WorkListBar& work, QObject* parent)
    : QObject(parent), list_(list), counts_(counts), grid_(grid), search_(search), work_(work) {
    connect(&search_, &SearchBar::searchChanged, this, action(&grid_, [this](const QString& t) {
        sql_.setSearch(t);
        reload();
    }));
    connect(&work_, &WorkListBar::changed, this, action(&grid_, [this] {
        applyNarrowing();
        reload();
    }));
    connect(&grid_, &DbGrid::titleClick, this,
            action(&grid_, [this](const QString& f) { titleClicked(f); }));
    grid_.horizontalHeader()->setSortIndicatorShown(false);
    // A long list shows its first screen at once and reads the rest behind it.
    list_.setFirstRows(kFirstRows);
    const auto found = [this] { search_.setFound(list_.recordCount(), list_.fetching()); };
    connect(&list_, &Query::rowsAppended, this, found);
    connect(&list_, &Query::fetchFinished, this, found);
    connect(&list_, &Query::fetchFailed, this,
            [this](const QString& error) { Dialogs::refuse(&grid_, error); });
    countsDue_.setSingleShot(true);
    // A zero interval fires once control is back in the event loop; several requests before that
    // restart the one timer and cost a single reading of the counts.
    countsDue_.setInterval(0);
    connect(&countsDue_, &QTimer::timeout, this, action(&grid_, [this] { refreshCounts(); }));
}

void IpraListControl::setOwn(SqlCondition own, QString order) {
    sql_.setOwn(std::move(own), std::move(order));
}

void IpraListControl::applyNarrowing() {
    // Rebuilt at each reload, not just on a change of the bar, since the work list's condition
    // depends on today's date and alertPeriod.
    QList<SqlCondition> parts;
    if (const auto org = work_.organisation())
        parts << responsibleOrgCondition(*org);
    if (const auto w = work_.current())
        parts << workListCondition(*w, Today(), alertPeriod);
    sql_.setNarrowing(allOf(parts));
}

void IpraListControl::reread() {
    reopenKeepingRow(list_, u"id"_qs, [this] {
        applyNarrowing();
        sql_.applyTo(list_);
    });
    requestCounts();
}

void IpraListControl::reload(bool keepRow) {
    // Taken before the list closes, as locate needs it afterwards. Without keepRow, or with no
    // current row, the Field has no value and the locate is skipped.
    const Field id =
        keepRow && list_.isOpen() && !list_.eof() ? list_[u"id"_qs] : Field(u"id"_qs, {});
    // Closing, opening and locating stay between disableControls and enableControls, so that bound
    // controls meet the final row and not the steps to it.
    list_.disableControls();
    applyNarrowing();
    sql_.applyTo(list_);
    list_.close();
    list_.open();
    if (!id.isNull())
        list_.locate(u"id"_qs, id.value());
    list_.enableControls();
    requestCounts();
    emit reloaded();
}

void IpraListControl::requestCounts() {
    showFound();
    work_.setCountsPending();
    countsDue_.start();
}

void IpraListControl::refreshCounts() {
    // A direct call makes a run still waiting on the timer needless.
    countsDue_.stop();
    // The organisation chosen narrows the counts too; the work list itself does not.
    QList<SqlCondition> parts{sql_.own()};
    if (const auto org = work_.organisation())
        parts << responsibleOrgCondition(*org);
    work_.setCounts(readWorkListCounts(counts_, allOf(parts), Today(), alertPeriod, sql_.search()));
    showFound();
}

void IpraListControl::showFound() {
    search_.setFound(list_.recordCount(), list_.fetching());
    const bool narrowed = !sql_.searchText().isEmpty() || work_.current() || work_.organisation();
    grid_.setEmptyText(narrowed ? u"Ничего не найдено: измените условия поиска или выберите "
                                  u"другой список"_qs
                                : emptyText_);
}

// Looks among the rows as narrowed first. Failing that, it drops search, work list and
// organisation, reloads and looks again. The page's own condition stays, so an IPRA outside it
// gives false, with the narrowing already dropped.
bool IpraListControl::showIpra(int prgid) {
    if (list_.locate(u"id"_qs, prgid)) {
        emit reloaded();
        return true;
    }
    if (!sql_.searchText().isEmpty() || work_.current() || work_.organisation()) {
        // sql_ keeps the search apart from the bar, so both are emptied; the bar's other choices
        // must be reset before reload, which reads them in applyNarrowing.
        search_.clearQuietly();
        sql_.setSearch({});
        work_.setCurrent(std::nullopt);
        work_.cbWorkOrg->setCurrentIndex(0);
        reload();
        if (list_.locate(u"id"_qs, prgid)) {
            // reload sent this signal before the locate moved the row, so it is sent again for the
            // row found.
            emit reloaded();
            return true;
        }
    }
    return false;
}

void IpraListControl::titleClicked(const QString& field) {
    if (!IpraListSql::sortableFields().contains(field))
        return;
    const ListOrder now = sql_.sort();
    // A second click on the same title turns ascending into descending, a third turns it back;
    // another title starts ascending.
    sql_.setSort({field, now.field == field && !now.descending});
    showSortMark();
    reload();
}

void IpraListControl::showSortMark() {
    const int column = grid_.columnOf(sql_.sort().field);
    QHeaderView* h = grid_.horizontalHeader();
    // The sort field may have no column in this grid, and then no mark is shown.
    h->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        h->setSortIndicator(column,
                            sql_.sort().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void IpraListControl::loadOrganisations(Query& free) {
    free.setSql(
        u"select id, name from rhb_exc e where exists (select 1 from k_ipra_mo m where "
        "m.resp_mo_id = e.id) order by name, id"_qs);
    // Set up before open, so that free is closed on each way out, an exception included.
    const CloseOnExit closer(free);
    free.open();
    QList<std::pair<int, QString>> orgs;
    for (free.first(); !free.eof(); free.next())
        orgs.append({free[u"id"_qs].asInteger(), free[u"name"_qs].asString().trimmed()});
    work_.setOrganisations(orgs);
}

}  // namespace korvel
