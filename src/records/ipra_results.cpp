/*
 * Loads, checks and writes the results of an IPRA's groups and its outcome through the shared
 * queries and commands of dm. A loaded record carries the state and change time it was read with;
 * setSeen sends them back with a later update, return or acceptance, and the executed row count
 * tells the caller whether the write took place. The refusal checks stand apart: the save
 * functions do not call them, so a caller must do so first.
 */
#include "records/ipra_results.h"

#include "data/dm.h"
#include "records/query_read.h"

namespace korvel {

const QStringList& OutcomeCodes() {
    static const QStringList codes{u"полное"_qs, u"частичное"_qs, u"отсутствуют"_qs};
    return codes;
}

QString OutcomeText(const QString& code) {
    // The third is stored short: k_ipra_mo.recover and compens are read to 20 characters.
    if (code == u"отсутствуют")
        return u"положительные результаты отсутствуют"_qs;
    // The other two codes are their own text, and so is an unknown code.
    return code;
}

std::optional<QString> GroupResultRefusal(const GroupResult& r) {
    // A reason id of 0 or less counts as none chosen; it matters only when the result is not done.
    if (!r.done && r.reasonId <= 0)
        return u"Не указан результат: «Выполнено» или причина невыполнения"_qs;
    if (r.date == kNoDate)
        return u"Не указана дата результата"_qs;
    // Exactly 1000 passes and 1001 is refused, counted in QString's UTF-16 units.
    if (r.note.size() > kResultNoteLength)
        return u"Комментарий длиннее %1 знаков"_qs.arg(kResultNoteLength);
    return std::nullopt;
}

std::optional<QString> OutcomeRefusal(const IpraOutcome& o) {
    // The match is exact: an empty value is refused, and so is the long wording that OutcomeText
    // gives for the third code.
    if (!OutcomeCodes().contains(o.recover))
        return u"Не указан результат восстановления нарушенных функций"_qs;
    if (!OutcomeCodes().contains(o.compens))
        return u"Не указан результат достижения компенсации утраченных либо отсутствующих "
               "функций"_qs;
    if (o.note.size() > kResultNoteLength)
        return u"Комментарий длиннее %1 знаков"_qs.arg(kResultNoteLength);
    return std::nullopt;
}

QList<GroupResult> LoadGroupResults(int prgId) {
    dm->adoqGroupResults.setInteger(u"prgid"_qs, prgId);
    QueryRead q(dm->adoqGroupResults);
    QList<GroupResult> out;
    for (q->first(); !q->eof(); q->next()) {
        GroupResult r;
        r.id = q[u"id"_qs].asInteger();
        r.prgId = q[u"prgid"_qs].asInteger();
        r.typeId = q[u"typeid"_qs].asInteger();
        r.done = q[u"done"_qs].asBoolean();
        // NULL becomes 0, which GroupResultRefusal takes as no reason.
        r.reasonId = q[u"reason_id"_qs].isNull() ? 0 : q[u"reason_id"_qs].asInteger();
        r.date = q[u"dt"_qs].asDay();
        r.note = q[u"note"_qs].asString();
        // Both start equal, but only state may be changed afterwards: setSeen sends storedState as
        // the value the row was read with.
        r.state = r.storedState = q[u"state"_qs].asInteger();
        r.storedUdt = q[u"udt"_qs].value().toDateTime();
        out.append(r);
    }
    return out;
}

std::optional<IpraOutcome> LoadOutcome(int prgId) {
    dm->adoqOutcome.setInteger(u"prgid"_qs, prgId);
    QueryRead q(dm->adoqOutcome);
    q->first();
    // An IPRA without an outcome gives none, not a blank outcome with id 0.
    if (q->eof())
        return std::nullopt;
    IpraOutcome o;
    o.id = q[u"id"_qs].asInteger();
    o.prgId = q[u"prgid"_qs].asInteger();
    o.recover = q[u"recover"_qs].asString();
    o.compens = q[u"compens"_qs].asString();
    o.note = q[u"note"_qs].asString();
    o.state = o.storedState = q[u"state"_qs].asInteger();
    o.storedUdt = q[u"udt"_qs].value().toDateTime();
    return o;
}

namespace {

// Binds the row's id and the conditions shared by the update, return and accept commands. The
// values must be those read from the database, not edited ones, or the row would be compared with
// something it never held.
void setSeen(Command& c, int id, int storedState, const QDateTime& storedUdt, int respOrg) {
    c.setInteger(u"id"_qs, id);
    c.setInteger(u"seen_state"_qs, storedState);
    c.setDateTime(u"seen_udt"_qs, storedUdt);
    c.setInteger(u"resp_mo_id"_qs, respOrg);
}

}  // namespace

bool SaveGroupResult(const GroupResult& r, int responsibleOrgId) {
    // The record is const, so after an insert its id stays 0. Load it again before another write,
    // or it would go down the insert path a second time.
    Command& c = r.id == 0 ? dm->adocGroupResultIns : dm->adocGroupResultUpd;
    c.setBoolean(u"done"_qs, r.done);
    // A done result is stored without a reason even if reasonId still holds one: done with
    // reasonId 3 writes NULL.
    if (r.done)
        c.setNull(u"reason_id"_qs);
    else
        c.setInteger(u"reason_id"_qs, r.reasonId);
    c.setDay(u"dt"_qs, r.date);
    c.setText(u"note"_qs, r.note);
    c.setInteger(u"state"_qs, r.state);
    // Only an insert names the programme and the type; an update finds its row by id and leaves
    // both out.
    if (r.id == 0) {
        c.setInteger(u"prgid"_qs, r.prgId);
        c.setInteger(u"typeid"_qs, r.typeId);
        c.setInteger(u"resp_mo_id"_qs, responsibleOrgId);
    } else {
        setSeen(c, r.id, r.storedState, r.storedUdt, responsibleOrgId);
    }
    // One affected row is success; 0 gives false, while a refusal by the database arrives as an
    // exception.
    return c.executeCounted() == 1;
}

bool SaveOutcome(const IpraOutcome& o, int responsibleOrgId) {
    Command& c = o.id == 0 ? dm->adocOutcomeIns : dm->adocOutcomeUpd;
    c.setText(u"recover"_qs, o.recover);
    c.setText(u"compens"_qs, o.compens);
    c.setText(u"note"_qs, o.note);
    c.setInteger(u"state"_qs, o.state);
    if (o.id == 0) {
        c.setInteger(u"prgid"_qs, o.prgId);
        c.setInteger(u"resp_mo_id"_qs, responsibleOrgId);
    } else {
        setSeen(c, o.id, o.storedState, o.storedUdt, responsibleOrgId);
    }
    return c.executeCounted() == 1;
}

bool ReturnGroupResult(const GroupResult& r, int responsibleOrgId, const QString& reason) {
    Command& c = dm->adocGroupResultReturn;
    // Only the reason goes with the row's identity: an edited note or date in r is not written by
    // a return.
    setSeen(c, r.id, r.storedState, r.storedUdt, responsibleOrgId);
    c.setText(u"reason"_qs, reason);
    return c.executeCounted() == 1;
}

bool ReturnOutcome(const IpraOutcome& o, int responsibleOrgId, const QString& reason) {
    Command& c = dm->adocOutcomeReturn;
    setSeen(c, o.id, o.storedState, o.storedUdt, responsibleOrgId);
    c.setText(u"reason"_qs, reason);
    return c.executeCounted() == 1;
}

bool AcceptGroupResult(const GroupResult& r, int responsibleOrgId) {
    Command& c = dm->adocGroupResultAccept;
    setSeen(c, r.id, r.storedState, r.storedUdt, responsibleOrgId);
    return c.executeCounted() == 1;
}

bool AcceptOutcome(const IpraOutcome& o, int responsibleOrgId) {
    Command& c = dm->adocOutcomeAccept;
    setSeen(c, o.id, o.storedState, o.storedUdt, responsibleOrgId);
    return c.executeCounted() == 1;
}

QHash<int, EventReturn> LoadResultReturns(int prgId) {
    dm->adoqResultReturns.setInteger(u"prgid"_qs, prgId);
    QueryRead q(dm->adoqResultReturns);
    QHash<int, EventReturn> out;
    for (q->first(); !q->eof(); q->next()) {
        EventReturn r;
        r.reason = q[u"reason"_qs].asString();
        r.at = q[u"at"_qs].value().toDateTime();
        // A return whose login is NULL is kept, with an empty login.
        r.login = q[u"login"_qs].isNull() ? QString() : q[u"login"_qs].asString();
        out.insert(q[u"typeid"_qs].asInteger(), r);  // oldest first: the latest stays
    }
    return out;
}

}  // namespace korvel
