/*
 * Turns an id into its text through two parallel lists, falling back to the typed text when the
 * lookup fails.
 */
#include "pages/orgipra/id_lookup.h"

namespace korvel {

int IndexOfId(const QList<int>& ids, int key) {
    return int(ids.lastIndexOf(key));
}

QString ShownText(const IdTexts& list, int id, const QString& typed) {
    if (id <= 0)
        return typed;
    const int at = IndexOfId(list.ids, id);
    if (at >= 0 && at < list.texts.size())
        return list.texts[at];
    return typed.isEmpty() ? u"—"_qs : typed;
}

}  // namespace korvel
