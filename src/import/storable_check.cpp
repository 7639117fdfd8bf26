/*
 * Gives the reason a record cannot be stored; one lacking both identifier and owner is reported
 * for its identifier.
 */
#include "import/storable_check.h"

namespace korvel {

QString WhyNotStorable(const TPRG& record) {
    if (record.mseId.isEmpty()) {
        return QStringLiteral("нет идентификатора ИПРА (элемент Id)");
    }
    if (!record.owner) {
        return QStringLiteral("нет сведений о получателе (элемент PersonFIOct:LastName)");
    }
    return {};
}

}  // namespace korvel
