#include "pages/reports/report_model.h"

#include <QFont>

namespace korvel {

void ReportModel::setReport(const Report* report) {
    beginResetModel();
    report_ = report;
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return report_ && !parent.isValid() ? int(report_->rows.size()) : 0;
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return report_ && !parent.isValid() ? int(report_->columns.size()) : 0;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!report_ || !index.isValid())
        return {};
    const size_t row = size_t(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return cellText(report_->rows[row].value(index.column()));
        case Qt::TextAlignmentRole:
            return report_->columns.at(index.column()).kind == ColumnKind::Integer
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (report_->isTotal(row)) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || !report_)
        return {};
    if (o == Qt::Horizontal)
        return section < report_->columns.size() ? report_->columns.at(section).title : QVariant();
    return section + 1;
}

}  // namespace korvel
