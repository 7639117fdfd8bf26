/*
 * Reads, creates and removes the closure row of an IPRA. Both writes go through run and are judged
 * by its row count: anything but 1 becomes a message for the user, and an empty optional means
 * success. Exceptions from the database are not caught here and reach the caller.
 */
#include "records/ipra_close.h"

#include "data/command.h"
#include "data/dm.h"
#include "records/query_read.h"

#include <functional>

namespace korvel {

namespace {

// These statements run now and then, on a person's click: each is prepared where it runs.
int run(const QString& name, const QString& sql, const QList<std::pair<QString, int>>& ints,
        const std::function<void(Command&)>& bind = {}) {
    Command c(dm->conPg, name, sql);
    // Parameters are bound by name, once each, even where the SQL repeats one, as the closing
    // INSERT does with :prgid.
    for (const auto& [param, value] : ints)
        c.setInteger(param, value);
    // Calling an empty std::function throws, and ReopenIpra passes none.
    if (bind)
        bind(c);
    return c.executeCounted();
}

}  // namespace

std::optional<IpraClosure> LoadIpraClosure(int prgId) {
    // The reason's words come through reason_id for an ordinary closure and through result_id for
    // a refusal. The joins are left joins because a row may lack either link, and an inner join
    // would then lose the closure.
    Query q(dm->conPg, u"adoqIpraClosure"_qs,
            u"select c.prgid, coalesce(c.reason_id, 0) as reason_id, c.result_id is not null as "
            "refusal, coalesce(n.name, r.name, '') as reason, c.dt, c.note, "
            "coalesce(c.login, '') as login, c.at from k_ipra_close c left join k_close_reason n "
            "on n.id = c.reason_id left join k_group_result g on g.id = c.result_id left join "
            "k_result_reason r on r.id = g.reason_id where c.prgid = :prgid"_qs);
    q.setInteger(u"prgid"_qs, prgId);
    QueryRead r(q);
    q.first();
    if (q.eof())
        return std::nullopt;
    IpraClosure c;
    c.prgId = q[u"prgid"_qs].asInteger();
    c.reasonId = q[u"reason_id"_qs].asInteger();
    c.refusal = q[u"refusal"_qs].asBoolean();
    c.reason = q[u"reason"_qs].asString();
    c.date = q[u"dt"_qs].asDay();
    c.note = q[u"note"_qs].asString();
    c.login = q[u"login"_qs].asString();
    c.at = q[u"at"_qs].value().toDateTime();
    return c;
}

std::optional<QString> CloseRefusal(int reasonId, Day date, const QString& note) {
    if (reasonId <= 0)
        return u"Не указана причина закрытия"_qs;
    if (date == kNoDate)
        return u"Не указана дата закрытия"_qs;
    if (note.size() > kCloseNoteLength)
        return u"Комментарий длиннее %1 знаков"_qs.arg(kCloseNoteLength);
    return std::nullopt;
}

std::optional<QString> CloseIpra(int prgId, int reasonId, Day date, const QString& note) {
    if (auto refusal = CloseRefusal(reasonId, date, note))
        return refusal;
    // The conditions sit inside the INSERT, so they are tested with the write itself. An IPRA that
    // already has a closure row selects nothing and the count is 0.
    const int n =
        run(u"adocIpraClose"_qs,
            u"INSERT INTO k_ipra_close(prgid, reason_id, dt, note) SELECT :prgid, :reason_id, :dt, "
            ":note WHERE EXISTS (SELECT 1 FROM prg WHERE id=:prgid) AND NOT EXISTS (SELECT 1 FROM "
            "k_ipra_close WHERE prgid=:prgid) AND EXISTS (SELECT 1 FROM k_close_reason WHERE "
            "id=:reason_id)"_qs,
            {{u"prgid"_qs, prgId}, {u"reason_id"_qs, reasonId}}, [&](Command& c) {
                c.setDay(u"dt"_qs, date);
                c.setText(u"note"_qs, note);
            });
    // A count of 0 does not tell which condition failed, so the message names all three.
    if (n != 1)
        return u"ИПРА уже закрыта, удалена, или причина удалена из справочника: ИПРА не "
               "закрыта"_qs;
    return std::nullopt;
}

std::optional<QString> ReopenIpra(int prgId) {
    if (run(u"adocIpraReopen"_qs, u"DELETE FROM k_ipra_close WHERE prgid=:prgid"_qs,
            {{u"prgid"_qs, prgId}}) != 1)
        return u"ИПРА не закрыта, или открыть её может только проверяющий или полный доступ"_qs;
    return std::nullopt;
}

}  // namespace korvel
