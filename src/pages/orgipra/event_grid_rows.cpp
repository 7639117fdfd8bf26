/*
 * Turns event records into rows of six texts for the grid, taking names through the lookups. An
 * extra row without an id serves as the entry for adding an event.
 */
#include "pages/orgipra/event_grid_rows.h"

#include "data/days.h"
#include "records/event_detail.h"

namespace korvel {

EventGridRow AddEventRow() {
    EventGridRow row;
    row[kColName] = u"Добавить мероприятие..."_qs;
    return row;
}

// The empty id is tested too, so a stored event with this very name is not mistaken for it.
bool IsAddEventRow(const EventGridRow& row) {
    return row[kColId].isEmpty() && row[kColName] == u"Добавить мероприятие..."_qs;
}

EventGridRow EventRow(const TEventDetail& e, const EventGridLookups& lookups) {
    EventGridRow row;
    row[kColId] = QString::number(e.id);
    row[kColName] = ShownText(lookups.dictionary, e.dictionaryId, e.name);
    row[kColExecutor] = ShownText(lookups.executors, e.executorId, e.executorName);
    row[kColResult] = ShownText(lookups.results, e.resultId, e.resultText);
    row[kColDate] = e.doneDate == kNoDate ? QString() : dayText(e.doneDate);
    row[kColState] = QString::number(e.state);
    return row;
}

// Without a subtype every event of the type is taken; a subtype of 0 matches only events whose
// subtypeId is 0.
QList<EventGridRow> EventRows(const std::vector<std::unique_ptr<TEventDetail>>& events, int type,
                              std::optional<int> subtype, const EventGridLookups& lookups) {
    QList<EventGridRow> rows;
    for (const auto& e : events) {
        if (e->typeId != type || (subtype && e->subtypeId != *subtype))
            continue;
        rows.append(EventRow(*e, lookups));
    }
    return rows;
}

}  // namespace korvel
