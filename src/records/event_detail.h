#pragma once

#include "data/days.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace korvel {

// One recorded execution of an event of a case (a k_evdt row). Texts have no capacity.
struct TEventDetail {
    TEventDetail() = default;
    TEventDetail(qint32 prgId, qint32 typeId, qint32 subtypeId)
        : prgId(prgId), typeId(typeId), subtypeId(subtypeId) {}

    qint32 id = 0;  // 0 until stored
    qint32 prgId = 0;
    qint32 typeId = 0;        // 2, 3, 4 or 99
    qint32 subtypeId = 0;     // 0 when the event has no subtype
    qint32 dictionaryId = 0;  // 0 when the name was typed
    QString name;
    qint32 executorId = 0;  // 0 when the executor was typed
    QString executorName;
    qint32 resultId = 0;  // 0 when the result was typed
    QString resultText;
    QString note;
    Day doneDate = kNoDate;
    quint8 state = 0;  // 0 new, 1 rejected, 2 closed and sent, 3 accepted

    // The row as it was read: its state and the time of its last change. A write applies
    // only while the row is still so.
    quint8 storedState = 0;
    QDateTime storedUdt;

    // Writes the record: an insert when id is 0 (id stays 0), else an update of row id.
    // Either applies only while the case is still the responsibility of the organisation
    // it was shown for (responsibleOrgId) and a stored row is still as it was read; false
    // when nothing was written for that reason.
    bool Save(int responsibleOrgId) const;
    // Deletes row id under the same conditions; a record never stored deletes nothing
    // (and that counts as done).
    bool Delete(int responsibleOrgId) const;
};

}  // namespace korvel
