/*
 * Reads query rows into parallel lists of names and ids, so that a position chosen in a combo
 * leads to its id. The order of the rows is kept, and both lists grow together row by row.
 */
#include "pages/orgipra/named_ids.h"

#include "data/dm.h"
#include "records/query_read.h"

namespace korvel {

NamedIds ReadNamedIds(Query& query, const QString& nameColumn) {
    NamedIds out;
    QueryRead q(query);
    out.names.reserve(q->recordCount());
    out.ids.reserve(q->recordCount());
    for (q->first(); !q->eof(); q->next()) {
        out.names.append(q[nameColumn].asString().trimmed());
        out.ids.append(q[u"id"_qs].asInteger());
    }
    return out;
}

NamedIds LoadResults() {
    return ReadNamedIds(dm->adoqRes, u"shname"_qs);
}

NamedIds LoadSubtypes(int type) {
    // The parameter has to be in place before ReadNamedIds opens the query.
    dm->adoqEvSubType.setInteger(u"typeid"_qs, type);
    return ReadNamedIds(dm->adoqEvSubType, u"name"_qs);
}

std::map<int, NamedIds> LoadSubtypesOfTypes() {
    std::map<int, NamedIds> out;
    QueryRead q(dm->adoqEvSubTypes);
    for (q->first(); !q->eof(); q->next()) {
        // A type's first row creates its entry; a type without rows has none in the map.
        NamedIds& of = out[q[u"typeid"_qs].asInteger()];
        of.names.append(q[u"name"_qs].asString().trimmed());
        of.ids.append(q[u"id"_qs].asInteger());
    }
    return out;
}

}  // namespace korvel
