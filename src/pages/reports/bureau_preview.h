#pragma once

#include "reports/bureau_read.h"

#include <QString>
#include <vector>

class QWidget;

namespace korvel {

// The document for the bureau on screen: read where the reports read (a standby when the
// settings name one, with its notice), shown in Qt's print preview, printed from there.

// The documents of the selection as the preview shows them (the signed-in level's
// restriction is the database's). Warns through Dialogs when the reads go elsewhere.
std::vector<BureauDocument> ReadBureauForScreen(QWidget* parent, const BureauSelection& s);

// The print preview of the documents, each from a new page; its title names the IPRA (or
// the count). Returns when the preview is closed.
void PreviewBureauDocuments(QWidget* parent, const std::vector<BureauDocument>& documents);
// The title the preview takes.
QString BureauPreviewTitle(const std::vector<BureauDocument>& documents);

// A period's ready IPRAs from this many on are shown only when the user says so.
constexpr size_t kBureauPreviewAsk = 300;

}  // namespace korvel
