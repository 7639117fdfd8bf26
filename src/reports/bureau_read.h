#pragma once

#include "data/days.h"
#include "reports/bureau_document.h"

#include <QDate>
#include <vector>

namespace korvel {

class Connection;

// Which IPRAs go to the bureau: those issued in the period (prgdt) of one organisation
// (0: every one) that are ready as the work list «К отправке в бюро» counts them.
struct BureauSelection {
    QDate from;
    QDate to;
    int orgId = 0;
    Day today = 0;  // the document's date
};

// The documents of the ready IPRAs, in IPRA order, read in three statements whatever
// their number: the IPRAs, their groups with the accepted events, the signer.
std::vector<BureauDocument> ReadBureauDocuments(Connection& connection, const BureauSelection& s);

}  // namespace korvel
