#pragma once

#include "data/days.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// An IPRA's closure (a k_ipra_close row): without execution, with a reason of the
// dictionary (k_close_reason), a date and a comment, by the reviewer or full access; or by
// the accepted refusal of the IPRA as a whole (result reason 3), which the database writes.
// A closed IPRA has state kClosedState (records/ipra_states.h).
struct IpraClosure {
    int prgId = 0;
    int reasonId = 0;  // 0 for a refusal
    QString reason;    // the dictionary's words, or the refusal's
    bool refusal = false;
    Day date = kNoDate;
    QString note;
    QString login;
    QDateTime at;
};

// The reason of the closures' dictionary (ReasonDictionary::closures) a newer IPRA of the
// person suggests.
inline constexpr int kReplacedByNewerReason = 3;  // «Замена новой ИПРА»

// The longest comment the database keeps.
constexpr int kCloseNoteLength = 1000;

std::optional<IpraClosure> LoadIpraClosure(int prgId);

// Why a closure cannot be stored as it is (in Russian), or none.
std::optional<QString> CloseRefusal(int reasonId, Day date, const QString& note);

// Closes the IPRA; the refusal to show (in Russian), or none when it was done. Nothing is
// written when it is refused: by the checks above, by the database (a level that may not
// close, which throws with the server's Russian words), or because it is closed already.
std::optional<QString> CloseIpra(int prgId, int reasonId, Day date, const QString& note);

// Reopens a closed IPRA (a mistake undone; the database keeps it to levels 8 and 10).
std::optional<QString> ReopenIpra(int prgId);

}  // namespace korvel
