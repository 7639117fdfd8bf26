#pragma once

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace korvel {

// What a column holds, so that a writer can give each cell its proper kind: a spreadsheet
// number or date cell rather than text.
enum class ColumnKind { Text, Integer, Date };

struct ReportColumn {
    QString title;
    ColumnKind kind = ColumnKind::Text;
};

// One finished report as every writer and the page take it: a title, the lines that head it
// (organisation, period, the person of a sheet), typed columns and rows of values. A text
// cell holds a QString, a number an integer, a date a QDate; a NULL value is an empty cell.
// Rows marked as totals are drawn in bold.
struct Report {
    QString title;
    QString organisation;  // who the report is made for
    QString period;        // the period as a line of text; empty when it has none
    QDate made;            // the day it was made
    QStringList preamble;  // lines after the heading (a sheet's person and programme)
    QList<ReportColumn> columns;
    std::vector<QList<QVariant>> rows;
    std::vector<bool> totals;  // one flag per row

    void addRow(QList<QVariant> row, bool total = false) {
        rows.push_back(std::move(row));
        totals.push_back(total);
    }
    bool isTotal(size_t row) const { return row < totals.size() && totals[row]; }
    // The short name a spreadsheet tab gets.
    QString sheetName;
    // Charts that go with the report into a PDF, after the table, each on a page of its own.
    QList<QImage> charts;
};

// A cell as text, the way every writer and the screen show it: dates as DD.MM.YYYY.
QString cellText(const QVariant& value);

}  // namespace korvel
