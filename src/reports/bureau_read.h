#pragma once

#include "data/days.h"
#include "reports/bureau_document.h"

#include <QDate>
#include <functional>
#include <vector>

namespace korvel {

class Connection;

// Which IPRAs go to the bureau: those issued in the period (prgdt) of one organisation
// (0: every one), or the one IPRA, that are ready as the work list «К отправке в бюро»
// counts them.
struct BureauSelection {
    QDate from;
    QDate to;
    int orgId = 0;
    Day today = 0;  // the document's date
    int prgId = 0;  // 0: every IPRA of the period
    // Only the reports to send: not sent, or changed since they were (what a run that marks
    // what it wrote takes); otherwise every IPRA whose results are ready.
    bool toSend = false;
};

// The one IPRA, whenever it was issued.
BureauSelection BureauSelectionOfIpra(int prgId, Day today);

// The documents of the ready IPRAs in IPRA order, handed to `take` a batch of at most
// `batchSize` IPRAs at a time (and dropped after it), so that a region's year never lies in
// memory whole: the signer once, then two statements a batch, whatever the number of
// groups and events: the IPRAs, their groups with the accepted events. Returns how many.
size_t ReadBureauDocuments(Connection& connection, const BureauSelection& s,
                           const std::function<void(std::vector<BureauDocument>& batch)>& take,
                           int batchSize = 5000);
// All of them at once, for a few (one IPRA, a preview).
std::vector<BureauDocument> ReadBureauDocuments(Connection& connection, const BureauSelection& s);

}  // namespace korvel
