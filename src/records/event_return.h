#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace korvel {

struct TEventDetail;

// A return of a sent event by the reviewer (a k_return row): why, when and by whom. Kept
// apart from the event's own note, which is the organisation's.
struct EventReturn {
    int eventId = 0;
    QString reason;
    QDateTime at;
    QString login;  // empty when the server knew of no signed-in login
    // "Возвращено 02.01.2027 10:15 REVIEW: причина"
    QString hint() const;
};

// The longest reason the database keeps.
constexpr int kReturnReasonLength = 1000;

// Why a reason cannot be stored (none missing, too long), or none when it can.
std::optional<QString> ReturnReasonRefusal(const QString& reason);

// The latest return of each event of the IPRA that has one, by event id.
QHash<int, EventReturn> LoadLastReturns(int prgId);

// Returns a sent event (state 2 to 1) and stores the reason, in one statement: both or
// neither. Only while the event is as it was read and its case still the responsibility of
// the organisation it was shown for; false when nothing was written for that reason.
bool ReturnEvent(const TEventDetail& event, int responsibleOrgId, const QString& reason);

}  // namespace korvel
