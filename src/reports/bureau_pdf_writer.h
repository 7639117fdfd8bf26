#pragma once

#include "reports/bureau_writer.h"

namespace korvel {

// The document as the bureau's clerk reads and files it: a PDF of its own for each IPRA,
// drawn as the print preview shows it (bureau_paint.h).
class BureauPdfWriter : public BureauWriter {
  public:
    QString suffix() const override { return u"pdf"_qs; }
    void write(const BureauDocument& document, QIODevice& out) const override;
};

}  // namespace korvel
