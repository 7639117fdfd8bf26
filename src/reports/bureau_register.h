#pragma once

#include "reports/bureau_writer.h"

namespace korvel {

// The register of a period as an XLSX book: one row per IPRA and prescribed group (an IPRA
// without one has a row of its own), the IPRA's and the person's columns repeated on each of
// its rows, so that the sheet sorts and filters as the clerk needs; dates as date cells.
class BureauXlsxRegister : public BureauBatchWriter {
  public:
    QString suffix() const override { return u"xlsx"_qs; }
    // «Реестр_для_бюро_<from>_<to>», the dates as YYYY-MM-DD.
    QString baseName(const BureauSelection& selection) const override;
    void write(const std::vector<BureauDocument>& documents, const BureauSelection& selection,
               const QString& path) const override;

    // The columns' titles, in order.
    static const QStringList& columnTitles();
};

}  // namespace korvel
