#pragma once

#include "data/days.h"
#include "records/event_return.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// What came of a prescribed group of an IPRA (a k_group_result row): carried out
// («Выполнено»), or the reason from the dictionary (k_result_reason) it was not; a date and
// a comment. States as an event's: 0 being recorded, 1 returned, 2 sent, 3 accepted.
struct GroupResult {
    int id = 0;  // 0 until stored
    int prgId = 0;
    int typeId = 0;
    bool done = false;
    int reasonId = 0;  // 0 with done
    Day date = kNoDate;
    QString note;
    int state = 0;
    // The row as it was read: a write applies only while it is still so.
    int storedState = 0;
    QDateTime storedUdt;
};

// The outcome of an IPRA (a k_outcome row, its values also in k_ipra_mo.recover and
// compens): restoration and compensation, each one of the outcome codes below.
struct IpraOutcome {
    int id = 0;
    int prgId = 0;
    QString recover;
    QString compens;
    QString note;
    int state = 0;
    int storedState = 0;
    QDateTime storedUdt;
};

// The outcome codes as stored, and as the report names them.
const QStringList& OutcomeCodes();
QString OutcomeText(const QString& code);

// The longest comment the database keeps.
constexpr int kResultNoteLength = 1000;

// Why the result or outcome cannot be stored as it is (in Russian), or none.
std::optional<QString> GroupResultRefusal(const GroupResult& result);
std::optional<QString> OutcomeRefusal(const IpraOutcome& outcome);

// The seeded reason «Отказался от реализации ИПРА в целом»: once accepted, such a result
// closes the IPRA (the database's k_group_result_refusal).
inline constexpr int kRefusedIpraReason = 3;

// Its reasons' dictionary is ReasonDictionary::results (records/reason_dictionary.h).

// The stored results of the IPRA's groups, in type order; its outcome, if any.
QList<GroupResult> LoadGroupResults(int prgId);
std::optional<IpraOutcome> LoadOutcome(int prgId);

// Writes the result or outcome (an insert when id is 0), only while the case is still the
// responsibility of the organisation it was shown for and a stored row is as it was read;
// false when nothing was written for that reason. The database's own refusals (a group not
// prescribed, «Выполнено» without an accepted event, a level without the right) throw.
bool SaveGroupResult(const GroupResult& result, int responsibleOrgId);
bool SaveOutcome(const IpraOutcome& outcome, int responsibleOrgId);

// The reviewer's return of a sent result or outcome, with the reason (both or neither).
bool ReturnGroupResult(const GroupResult& result, int responsibleOrgId, const QString& reason);
bool ReturnOutcome(const IpraOutcome& outcome, int responsibleOrgId, const QString& reason);

// The reviewer's acceptance of a sent result or outcome: the state alone.
bool AcceptGroupResult(const GroupResult& result, int responsibleOrgId);
bool AcceptOutcome(const IpraOutcome& outcome, int responsibleOrgId);

// The latest return of each group result (by type) and of the outcome (type 0).
QHash<int, EventReturn> LoadResultReturns(int prgId);

}  // namespace korvel
