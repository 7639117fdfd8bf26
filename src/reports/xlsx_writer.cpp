// XLSX through libxlsxwriter: the heading lines, then the column titles in bold with the
// sheet frozen below them, numbers as number cells, dates as date cells (the system's day
// count is the spreadsheet's own serial day), columns as wide as their longest text.
#include "reports/report_export.h"
#include "reports/report_layout.h"

#include <xlsxwriter.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace korvel {

namespace {

// Covers the early exits from WriteXlsx: when an exception leaves it, the library's workbook is
// still closed and freed. The result is dropped because a deleter must not throw.
struct WorkbookCloser {
    void operator()(lxw_workbook* w) const {
        if (w)
            workbook_close(w);
    }
};

// A sheet name: at most 31 characters, none of []:*?/\ .
QString sheetName(const Report& report) {
    QString name = report.sheetName.isEmpty() ? report.title : report.sheetName;
    name.replace(QRegularExpression(u"[\\[\\]:*?/\\\\]"_qs), u"_"_qs);
    // The cut comes before the trim, so a blank left at the end by cutting goes too. A title such
    // as "План/факт" becomes "План_факт"; one made of blanks alone ends up empty and takes the
    // fallback name.
    name = name.left(31).trimmed();
    return name.isEmpty() ? u"Отчёт"_qs : name;
}

// Turns a library status into an ExportError carrying the path and the library's own text, so the
// first failed write ends the export.
void check(lxw_error e, const QString& path) {
    if (e != LXW_NO_ERROR)
        throw ExportError(CannotWriteText(path, QString::fromUtf8(lxw_strerror(e))));
}

// Width in character units: the longest line of the column, within sensible bounds.
std::vector<double> fittedWidths(const Report& report) {
    std::vector<double> widths;
    for (int c = 0; c < report.columns.size(); ++c) {
        qsizetype longest = report.columns.at(c).title.size();
        // A date is shown as dd.mm.yyyy, ten characters, however short the column title is.
        if (report.columns.at(c).kind == ColumnKind::Date)
            longest = std::max<qsizetype>(longest, 10);
        for (const QList<QVariant>& row : report.rows)
            longest = std::max(longest, cellText(row.value(c)).size());
        // For example, 10 characters give 13.0 and 2 characters give 4.2, raised to 8; 100
        // characters give 112, cut to 80.
        widths.push_back(std::clamp(double(longest) * 1.1 + 2.0, 8.0, 80.0));
    }
    return widths;
}

}  // namespace

void WriteXlsx(const Report& report, const QString& path, const ExportProgress& progress) {
    const QByteArray file = path.toUtf8();
    // Rows go straight to a temporary file instead of being held until the end.
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later row is begun, so cells must be written from the
    // top down; going back to an earlier row would lose the data.
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(
        workbook_new_opt(file.constData(), &options));
    if (!book)
        throw ExportError(CannotWriteText(path, u"не удалось создать книгу"_qs));
    lxw_worksheet* sheet =
        workbook_add_worksheet(book.get(), sheetName(report).toUtf8().constData());
    if (!sheet)
        throw ExportError(CannotWriteText(path, u"недопустимое имя листа"_qs));

    lxw_format* heading = workbook_add_format(book.get());
    format_set_bold(heading);
    format_set_font_size(heading, 14);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* header = workbook_add_format(book.get());
    format_set_bold(header);
    format_set_text_wrap(header);
    format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "dd.mm.yyyy");
    // A cell takes a single format, so a bold date needs one of its own that combines both
    // properties.
    lxw_format* boldDate = workbook_add_format(book.get());
    format_set_num_format(boldDate, "dd.mm.yyyy");
    format_set_bold(boldDate);

    const std::vector<double> widths = fittedWidths(report);
    for (size_t c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr), path);

    lxw_row_t row = 0;
    const QStringList lines = HeadingLines(report);
    for (int i = 0; i < lines.size(); ++i, ++row)
        check(worksheet_write_string(sheet, row, 0, lines.at(i).toUtf8().constData(),
                                     i == 0 ? heading : nullptr),
              path);
    ++row;  // a blank row before the table
    const lxw_row_t headerRow = row;
    for (int c = 0; c < report.columns.size(); ++c)
        check(worksheet_write_string(sheet, row, lxw_col_t(c),
                                     report.columns.at(c).title.toUtf8().constData(), header),
              path);
    ++row;
    // Rows count from zero. With three heading lines, rows 0 to 2 hold them, row 3 is blank, the
    // titles stand in row 4, and a split at 5 keeps rows 0 to 4 in view. Column 0 freezes no
    // column.
    worksheet_freeze_panes(sheet, headerRow + 1, 0);

    const qint64 total = qint64(report.rows.size());
    for (qint64 r = 0; r < total; ++r, ++row) {
        const QList<QVariant>& values = report.rows[size_t(r)];
        const bool total_ = report.isTotal(size_t(r));
        for (int c = 0; c < report.columns.size(); ++c) {
            const QVariant v = values.value(c);
            // An empty value leaves the cell unwritten; converted, a null number would show as 0.
            // A row shorter than the column list ends up here too, since value() gives an invalid
            // QVariant past its end.
            if (v.isNull() || !v.isValid())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (report.columns.at(c).kind) {
                case ColumnKind::Integer:
                    check(worksheet_write_number(sheet, row, col, v.toDouble(),
                                                 total_ ? bold : nullptr),
                          path);
                    break;
                case ColumnKind::Date:
                    // The serial is the number of days since 30.12.1899: 01.01.2024 gives 45292.
                    // Without the date format the cell would show that bare number.
                    check(worksheet_write_number(sheet, row, col,
                                                 double(QDate(1899, 12, 30).daysTo(v.toDate())),
                                                 total_ ? boldDate : date),
                          path);
                    break;
                case ColumnKind::Text:
                    check(worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(),
                                                 total_ ? bold : nullptr),
                          path);
                    break;
            }
        }
        // With 4500 rows the callback hears 2000, 4000 and 4500; with no rows it is not called. A
        // false answer cancels, even on the last row.
        if (progress && (r % 2000 == 1999 || r + 1 == total) && !progress(r + 1, total))
            throw ExportCancelled();
    }
    // release() hands the pointer over, so the deleter cannot close the book a second time. The
    // file is put together during this close, so its result has to be checked like that of any
    // write.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        throw ExportError(CannotWriteText(path, QString::fromUtf8(lxw_strerror(closed))));
}

}  // namespace korvel
