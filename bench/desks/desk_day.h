#pragma once

#include "data/connection_settings.h"

#include <QElapsedTimer>
#include <QString>

namespace korvel::bench {

class Latencies;

// One desk's working day at a person's pace, through the program's own data module and
// sign-in: sign in; then, until the day ends, open the list, search by SNILS and by surname,
// open a case, and save an event on it (a reviewer instead accepts or returns a sent one),
// with a pause to think after each step; every few minutes the work-list counts and a report.
struct DeskPlan {
    ConnectionSettings settings;  // the desks' account (shared sign-in mode)
    QString login;
    QString password;
    QString version;     // the program version the database accepts
    int thinkMs = 5000;  // the mean pause; each is drawn between half and one and a half times
    qint64 startMs = 0;  // when the desk starts, on `clock`
    qint64 endMs = 0;    // when its day ends, on `clock`
    quint32 seed = 1;
};

void RunDesk(const DeskPlan& plan, const QElapsedTimer& clock, Latencies& latencies);

}  // namespace korvel::bench
