#pragma once

#include "reports/bureau_document.h"

#include <QPageLayout>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace korvel {

// How the document for the bureau lies on paper: A4 upright, a wider margin to bind.
QPageLayout BureauPageLayout();

// Told how many documents are painted of how many; answering false stops the painting.
using BureauProgress = std::function<bool(qint64 done, qint64 total)>;

// Draws the documents on any paged device (a PDF file, a printer, the print preview), each
// from a new page: the title, the IPRA and the person, each prescribed group with its
// accepted events and result, the outcome, the signer and the date; every page ends with
// the IPRA's number and the sheet of that IPRA's document. False when painting could not
// start or the progress stopped it.
bool PaintBureauDocuments(const std::vector<BureauDocument>& documents, QPagedPaintDevice& device,
                          const BureauProgress& progress = {});

}  // namespace korvel
