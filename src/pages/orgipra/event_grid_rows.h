#pragma once

#include "pages/orgipra/id_lookup.h"

#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

struct TEventDetail;

// The columns of an event grid: the event's id and state travel in the two hidden ones.
enum EventGridColumn {
    kColId = 0,
    kColName = 1,
    kColExecutor = 2,
    kColResult = 3,
    kColDate = 4,
    kColState = 5,
    kEventGridColumns = 6,
};

using EventGridRow = std::array<QString, kEventGridColumns>;

// The row that opens the editor for a new event.
EventGridRow AddEventRow();
bool IsAddEventRow(const EventGridRow& row);

// The lists a grid turns ids back into texts with.
struct EventGridLookups {
    IdTexts dictionary;
    IdTexts executors;
    IdTexts results;
};

// One event as its grid row shows it.
EventGridRow EventRow(const TEventDetail& event, const EventGridLookups& lookups);

// The rows of the events of one type (and one subtype, when given), in list order.
QList<EventGridRow> EventRows(const std::vector<std::unique_ptr<TEventDetail>>& events, int type,
                              std::optional<int> subtype, const EventGridLookups& lookups);

}  // namespace korvel
