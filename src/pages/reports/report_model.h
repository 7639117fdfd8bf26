#pragma once

#include "reports/report.h"

#include <QAbstractTableModel>

namespace korvel {

// A report as the page's table shows it: its columns and rows, numbers to the right, totals
// in bold.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const Report* report);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    const Report* report_ = nullptr;
};

}  // namespace korvel
