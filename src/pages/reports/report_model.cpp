/*
 * Serves a report to a table view without copying it: the model keeps a bare pointer and reads
 * counts, cells and headers from the report on demand. The owner must keep the report alive and
 * unchanged while it is set, and detach it with setReport(nullptr) before replacing or destroying
 * it. With no report the table is empty.
 */
#include "pages/reports/report_model.h"

#include <QFont>
#include <cstdlib>

namespace korvel {

namespace {

// A figure's column is as narrow as its numbers: its title goes on two lines, broken at the
// blank nearest the middle («Возвращено / мероприятий»).
QString headerText(const ReportColumn& column) {
    const QString& title = column.title;
    if (column.kind != ColumnKind::Integer)
        return title;
    // In a title of 20 characters with blanks at 5 and 12 the middle is 10, so the distances are 5
    // and 2 and the break falls at 12. On a tie the earlier blank stays, as the comparison is
    // strict.
    int best = -1;
    for (int i = title.indexOf(u' '); i >= 0; i = title.indexOf(u' ', i + 1))
        if (best < 0 || std::abs(i - title.size() / 2) < std::abs(best - title.size() / 2))
            best = i;
    if (best < 0)
        return title;
    return title.left(best) + u'\n' + title.mid(best + 1);
}

}  // namespace

void ReportModel::setReport(const Report* report) {
    // The reset makes views drop their old indexes, which may point past the new report's last
    // row.
    beginResetModel();
    report_ = report;
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent has to give zero rows.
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
        case Qt::ToolTipRole:
            // A long name is cut to its column; the hint holds it whole.
            if (report_->columns.at(index.column()).kind == ColumnKind::Text)
                return cellText(report_->rows[row].value(index.column()));
            return {};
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
        return section < report_->columns.size() ? headerText(report_->columns.at(section))
                                                 : QVariant();
    return section + 1;
}

}  // namespace korvel
