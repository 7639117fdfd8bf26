#pragma once

#include "data/days.h"
#include "records/bounded_text.h"
#include "records/event_group.h"
#include "records/event_return.h"
#include "records/person.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

struct TEventDetail;  // records/event_detail.h
class Query;          // data/query.h

// Sender names by document identifier (configuration): the store puts the name in place of
// the one the document gives.
using SenderNameOverrides = QHash<QString, QString>;

// One IPRA programme: the programme row and everything below it. The owner's names, SNILS
// and birth date are held twice, here for the programme row and in `owner` for the person.
struct TPRG {
    TPRG();
    ~TPRG();
    TPRG(TPRG&&) noexcept;
    TPRG& operator=(TPRG&&) noexcept;

    qint32 id = 0;  // prg.id once found or created
    Day developDate = kNoDate;
    BoundedText<15> snils;
    BoundedText<30> lastName;
    BoundedText<30> firstName;
    BoundedText<30> secondName;
    Day birthDate = kNoDate;
    quint8 gender = 0;  // 0 not read, 1 male, 2 not male
    BoundedText<20> protocolNum;
    Day protocolDate = kNoDate;
    BoundedText<20> number;
    Day issueDate = kNoDate;
    BoundedText<36> mseId;  // the document's own GUID; finds the row again on re-import
    QString senderName;
    std::vector<std::unique_ptr<TEventGroup>> eventGroups;  // in document order
    std::unique_ptr<TPerson> owner;
    std::unique_ptr<TPerson> representative;
    BoundedText<20> recover;  // the case loader's; the import leaves it empty
    BoundedText<20> compens;  // the case loader's; the import leaves it empty
    std::vector<std::unique_ptr<TEventDetail>> eventDetails;  // the case loader's
    QHash<int, EventReturn> eventReturns;  // the latest return of each event, by event id
    Day endDate = kNoDate;

    // The sender-name rules of the store's first steps: the override table's name for the
    // document's Id, and no name for a document without one.
    void ApplySenderRules(const SenderNameOverrides& overrides);
    // Stores the record in one request (prg_request.cpp): `request` is a query with
    // the parameter :file that stores the record by the database's korvel_store_ipra and
    // returns its prg_id and created (dm->adoqStoreIpra, or the file ledger's, which records
    // the file in the same statement). One statement commits on its own, all or nothing.
    // Sets `id`; the ids of the persons are not read back.
    void SaveInOneRequest(int& newRecords, const SenderNameOverrides& overrides, Query& request);
    // The record's values as the JSON document korvel_store_ipra reads.
    QString StoreDocument() const;
    // The stored code of a document's group type: 34→2, 35→3, 36→4, 37→99; none otherwise.
    static std::optional<qint32> StoredGroupType(qint32 documentCode);

    // Case loader (prg_load.cpp). LoadCase fills a freshly constructed record from the
    // database; groups come in type order 2, 3, 4, 99. Throws CaseLoadError when the
    // programme row or its owner is missing.
    void LoadCase(qint32 caseId);
    // Replaces eventDetails by the stored events of the programme, in ascending id, and
    // eventReturns by their latest returns.
    void LoadEventDetails();
};

}  // namespace korvel
