#pragma once

#include <QList>
#include <QStringList>
#include <map>

namespace korvel {

class Query;

// Names with the ids at the same positions, as a list load reads them.
struct NamedIds {
    QStringList names;
    QList<int> ids;
};

// Every row of the query (opened afresh, closed afterwards): the trimmed text of
// nameColumn and the id, in the query's order.
NamedIds ReadNamedIds(Query& query, const QString& nameColumn);

// The result list: trimmed shname and id of every rhb_res row, by id. All rows are kept,
// however many there are.
NamedIds LoadResults();

// The subtypes of a type: trimmed name and id of its rhb_evnt rows, by id. All are kept.
NamedIds LoadSubtypes(int type);
// The subtypes of every type at once (one statement for a case's tabs), by type.
std::map<int, NamedIds> LoadSubtypesOfTypes();

}  // namespace korvel
