/*
 * Words, checks, stores and reads back the reasons given when events are returned, using
 * statements kept on the shared dm. ReturnEvent binds the reason unchecked, so a caller asks
 * ReturnReasonRefusal first.
 */
#include "records/event_return.h"

#include "data/dm.h"
#include "records/event_detail.h"
#include "records/query_read.h"

namespace korvel {

QString EventReturn::hint() const {
    const QString when = at.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_qs);
    const QString head =
        login.isEmpty() ? u"Возвращено %1"_qs.arg(when) : u"Возвращено %1 %2"_qs.arg(when, login);
    return head + u": "_qs + reason;
}

std::optional<QString> ReturnReasonRefusal(const QString& reason) {
    // Trimming serves this test only: blanks alone are refused, while the outer spaces of a real
    // reason are counted below and stored.
    if (reason.trimmed().isEmpty())
        return u"Не указана причина возврата: мероприятие не возвращено"_qs;
    // The size is in UTF-16 units, so a surrogate pair counts as two; exactly 1000 still passes.
    if (reason.size() > kReturnReasonLength)
        return u"Причина возврата длиннее %1 знаков: мероприятие не возвращено"_qs.arg(
            kReturnReasonLength);
    return std::nullopt;
}

QHash<int, EventReturn> LoadLastReturns(int prgId) {
    dm->adoqEvReturns.setInteger(u"prgid"_qs, prgId);
    QueryRead q(dm->adoqEvReturns);
    QHash<int, EventReturn> out;
    for (q->first(); !q->eof(); q->next()) {
        EventReturn r;
        r.eventId = q[u"evid"_qs].asInteger();
        r.reason = q[u"reason"_qs].asString();
        r.at = q[u"at"_qs].value().toDateTime();
        r.login = q[u"login"_qs].isNull() ? QString() : q[u"login"_qs].asString();
        out.insert(r.eventId, r);  // the rows come oldest first: the latest stays
    }
    return out;
}

bool ReturnEvent(const TEventDetail& e, int responsibleOrgId, const QString& reason) {
    Command& c = dm->adocEvReturn;
    c.setInteger(u"id"_qs, e.id);
    // The state as read is bound, not e.state, which may have been edited since.
    c.setInteger(u"seen_state"_qs, e.storedState);
    c.setDateTime(u"seen_udt"_qs, e.storedUdt);
    c.setInteger(u"resp_mo_id"_qs, responsibleOrgId);
    c.setText(u"reason"_qs, reason);
    return c.executeCounted() == 1;
}

}  // namespace korvel
