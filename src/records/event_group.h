#pragma once

#include <memory>
#include <vector>

#include "data/days.h"
#include "records/bounded_text.h"
#include "records/ipra_states.h"

#include <optional>

#include <QString>
#include <QtGlobal>

namespace korvel {

struct TEventDetail;

// One group of rehabilitation measures of a programme (a k_ipra_evnt row).
struct TEventGroup {
    // The document's code (34..37) after an import; the stored code (2, 3, 4, 99) after a load.
    qint32 typeId = 0;
    qint32 prgId = 0;       // set by the case loader only
    BoundedText<250> name;  // caption of the group type; kept in memory only
    bool need = false;
    Day periodFrom = kNoDate;
    Day periodTo = kNoDate;  // kEndless: a term without end
    QString executor;

    // After a case load: true when the period end lies within the alert period of today,
    // unless the group has events and every one of them is in state 1 (returned).
    bool DeadlineAlert() const;  // deadline_alert.cpp
    // The same from events already read (the case's eventDetails), without asking the server.
    bool DeadlineAlert(const std::vector<std::unique_ptr<TEventDetail>>& loaded) const;
    // The deadline mark of the group by the IPRA lists' rule (records/ipra_marks.h), with the
    // state its loaded events give and its period end: ending soon, overdue, or none.
    std::optional<IpraMark> DeadlineMark(const std::vector<std::unique_ptr<TEventDetail>>& loaded,
                                         Day today, int period) const;
};

}  // namespace korvel
