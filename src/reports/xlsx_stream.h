#pragma once

#include "reports/zip_stream.h"

#include <QString>
#include <string>
#include <vector>

namespace korvel {

// A book of one sheet written as its rows come: the sheet's XML is deflated a quarter of a
// megabyte at a time into the file, so a register of any length costs a few megabytes of
// memory and its compression runs beside the making of the rows, not after the last one.
// Texts are inline strings (no table of strings to hold). Rows in order, a row's cells in
// order of their columns; the frozen rows are named before the rows are many (before the
// first piece of the sheet is written). Failures are Errors naming the file.
class XlsxStream {
  public:
    enum Style { Plain, Heading, Header, Date, Bold, Text };  // the book's cell formats

    // `widths` in characters, a column each.
    XlsxStream(const QString& path, const QString& sheetName, const std::vector<double>& widths);

    void text(int row, int column, const QString& value, Style style);
    void number(int row, int column, double value, Style style);
    // The rows above `row` (0-based) stay in view.
    void freeze(int row);
    // A filter on `row`, over every column.
    void autofilter(int row);
    // The height of `row` in points, for titles that wrap: a reader does not make a row
    // higher for its wrapped texts by itself. Named before the row's first cell.
    void rowHeight(int row, double points);
    void close();

  private:
    void cell(int row, int column, Style style);
    void startSheet();
    void flush();

    ZipStream zip_;
    QString sheetName_;
    std::vector<double> widths_;
    std::vector<std::string> letters_;  // the columns' names
    std::string xml_;                   // of the sheet, not yet deflated
    bool started_ = false;
    int row_ = -1;  // open in xml_
    int frozen_ = -1;
    int filter_ = -1;
    int highRow_ = -1;  // the one row of a height of its own
    double highPoints_ = 0;
};

}  // namespace korvel
