#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

// A list of texts with the ids at the same positions: the dictionary, executor and result
// lists as the event grids read them.
struct IdTexts {
    const QStringList& texts;
    const QList<int>& ids;
};

// The position of the last entry equal to key, -1 when there is none. The whole dictionary
// may hold an id more than once (one row per link); the last one counts.
int IndexOfId(const QList<int>& ids, int key);

// What a grid shows for an event's name, executor or result: the list's text for an id
// above 0, otherwise the typed text. An id missing from the list never borrows another
// entry's name: the typed text is shown instead, or "—" when there is none.
QString ShownText(const IdTexts& list, int id, const QString& typed);

}  // namespace korvel
