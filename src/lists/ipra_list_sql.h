#pragma once

#include "lists/sql_condition.h"

#include <QString>
#include <QStringList>

namespace korvel {

class Query;

// A column-title sort of a list: the field and the direction.
struct ListOrder {
    QString field;
    bool descending = false;
};

// The SQL of an IPRA list page (kv_ipra_mo with strenddt): the page's own
// selection (a filter, or the rows of the signed-in level) narrowed by the
// search text and by any further condition (a work list, an organisation),
// in the page's order or in the order of a clicked column title. Each row
// also carries state_text, the state in words, and newer_ipra, the mark of a
// person who has a newer IPRA.
class IpraListSql {
  public:
    // `own` is the page's condition (may be empty, may use parameters the
    // page sets itself); `order` its ORDER BY list, e.g. "prgdt desc".
    void setOwn(SqlCondition own, QString order);
    void setSearch(const QString& text);
    void setNarrowing(SqlCondition narrowing);
    // The field must be one of sortableFields(); anything else is refused
    // (the page's order stays).
    void setSort(const ListOrder& order);
    void clearSort() { sort_ = {}; }
    // Each row also carries bureau_text, where its report to the bureau stands, and
    // bureau_version, the version a sent mark names (the execution page's list); they need
    // the parameter :mark_today, which applyTo binds.
    void setBureauColumns(bool on) { bureau_ = on; }
    bool bureauColumns() const { return bureau_; }
    const ListOrder& sort() const { return sort_; }
    const QString& searchText() const { return search_; }

    // The page's own condition, and the search's alone.
    const SqlCondition& own() const { return own_; }
    SqlCondition search() const;
    // Every condition together: own, search and narrowing.
    SqlCondition where() const;
    QString sql() const;

    // Puts the text into the query (closing it when the text changes) and
    // binds the parameters of the conditions.
    void applyTo(Query& q) const;

    static const QStringList& sortableFields();

  private:
    SqlCondition own_;
    QString order_;
    QString search_;
    SqlCondition narrowing_;
    ListOrder sort_;
    bool bureau_ = false;
};

}  // namespace korvel
