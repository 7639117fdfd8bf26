#pragma once

#include "reports/bureau_writer.h"

namespace korvel {

// The project's own XML of the document, in the namespace of docs/formats/bureau-report.xsd.
class BureauXmlWriter : public BureauWriter {
  public:
    static const QString kNamespace;
    QString suffix() const override { return u"xml"_qs; }
    void write(const BureauDocument& document, QIODevice& out) const override;
};

}  // namespace korvel
