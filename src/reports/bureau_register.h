#pragma once

#include "reports/bureau_writer.h"

#include <memory>

namespace korvel {

class RegisterSheet;

// The register of a period as an XLSX book: one row per IPRA and prescribed group (an IPRA
// without one has a row of its own); the IPRA's number, the person's name and SNILS and the
// organisation on each of its rows, so that the sheet sorts and filters as the clerk needs,
// the rest of the IPRA and its outcome on its first row; dates as date cells.
// The heading names the period and the signer; the last row counts the IPRAs.
class BureauXlsxRegister : public BureauBatchWriter {
  public:
    BureauXlsxRegister();
    ~BureauXlsxRegister() override;
    QString suffix() const override { return u"xlsx"_qs; }
    // «Реестр_для_бюро_<from>_<to>», the dates as YYYY-MM-DD.
    QString baseName(const BureauSelection& selection) const override;
    void begin(const QString& path, const BureauSelection& selection) override;
    void add(const BureauDocument& document) override;
    void finish() override;

    // The columns' titles, in order.
    static const QStringList& columnTitles();

  private:
    std::unique_ptr<RegisterSheet> sheet_;
    BureauSelection selection_;
    size_t documents_ = 0;
};

}  // namespace korvel
