#pragma once

#include "lists/ipra_list_sql.h"

#include <QObject>
#include <QTimer>

namespace korvel {

class DbGrid;
class Query;
class SearchBar;
class WorkListBar;

// What an IPRA list page shares with the other: the list's SQL made of the
// page's own selection, the search, the chosen work list and organisation,
// and the column-title sort; the counts of the work lists; and the rule that
// a re-read keeps the current IPRA current while it is still listed.
class IpraListControl : public QObject {
    Q_OBJECT
  public:
    // The rows read before the list is shown; the rest follow behind them.
    static constexpr int kFirstRows = 200;

    IpraListControl(Query& list, Query& counts, DbGrid& grid, SearchBar& search, WorkListBar& work,
                    QObject* parent = nullptr);

    // The page's own selection; takes effect at the next read.
    void setOwn(SqlCondition own, QString order);
    IpraListSql& sql() { return sql_; }

    // Reads the list again under everything chosen, on the IPRA it stood on
    // (else on the row number it was on), then asks for the counts: each visit
    // of the page, F5 and «Обновить». The page shows the row itself.
    void reread();
    // Reads the list again under everything chosen, keeping the current IPRA
    // where it is still listed (else, or unless asked to, the first row is
    // current), and asks for the counts.
    void reload(bool keepRow = true);
    // The work-list counts over what the page and the search select, now, and
    // «Найдено: N».
    void refreshCounts();
    // «Найдено: N» now and the counts once the list is shown: the buttons say that
    // their counts are coming (no count of an earlier list stays shown as current),
    // and the next pass of the event loop reads them under what is chosen then.
    // Asking again before that reads them once.
    void requestCounts();
    bool countsPending() const { return countsDue_.isActive(); }
    // Makes the IPRA current; when the list does not hold it, the search and
    // work list are cleared first. False when it cannot be listed at all.
    bool showIpra(int prgid);

    // What the empty list says when nothing narrows it (the page's own selection is
    // empty); narrowed, it says that nothing was found.
    void setEmptyText(QString text) { emptyText_ = std::move(text); }

    // The responsible organisations levels 5, 8 and 10 may narrow by.
    void loadOrganisations(Query& free);

  signals:
    // The list was read again or another row made current by the control:
    // the page shows the details of the current row.
    void reloaded();

  private:
    void titleClicked(const QString& field);
    void applyNarrowing();
    void showSortMark();
    void showFound();

    Query& list_;
    Query& counts_;
    DbGrid& grid_;
    SearchBar& search_;
    WorkListBar& work_;
    IpraListSql sql_;
    QString emptyText_;
    QTimer countsDue_;
};

}  // namespace korvel
