// CSV as a spreadsheet in a Russian locale opens it: UTF-8 with a byte-order mark, ";"
// between fields, CRLF between records, a field quoted when it holds ";", a quote or a line
// break (quotes doubled inside), dates as DD.MM.YYYY.
#include "reports/report_export.h"
#include "reports/report_layout.h"

#include <QFile>

namespace korvel {

namespace {

// Text that a spreadsheet would take for a formula (=, +, -, @ first) is written with a
// leading apostrophe, so that opening an exported list never runs what a file or a user put
// into a name.
QString safeText(const QString& text) {
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        return u'\'' + text;
    return text;
}

QString field(const QString& text) {
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ')) {
        QString quoted = text;
        quoted.replace(u"\""_qs, u"\"\""_qs);
        return u'"' + quoted + u'"';
    }
    return text;
}

QString cell(const QVariant& value, ColumnKind kind) {
    const QString text = cellText(value);
    return field(kind == ColumnKind::Text ? safeText(text) : text);
}

}  // namespace

void WriteCsv(const Report& report, const QString& path, const ExportProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(CannotWriteText(path, file.errorString()));
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& line : HeadingLines(report))
        out += field(safeText(line)).toUtf8() + "\r\n";
    out += "\r\n";
    QStringList titles;
    for (const ReportColumn& c : report.columns)
        titles.append(field(safeText(c.title)));
    out += titles.join(u';').toUtf8() + "\r\n";
    const qint64 total = qint64(report.rows.size());
    for (qint64 r = 0; r < total; ++r) {
        const QList<QVariant>& row = report.rows[size_t(r)];
        QString line;
        for (int c = 0; c < report.columns.size(); ++c) {
            if (c > 0)
                line += u';';
            line += cell(row.value(c), report.columns.at(c).kind);
        }
        out += line.toUtf8() + "\r\n";
        if (r % 2000 == 1999 || r + 1 == total) {
            if (file.write(out) != out.size())
                throw ExportError(CannotWriteText(path, file.errorString()));
            out.clear();
            if (progress && !progress(r + 1, total))
                throw ExportCancelled();
        }
    }
    if ((!out.isEmpty() && file.write(out) != out.size()) || !file.flush())
        throw ExportError(CannotWriteText(path, file.errorString()));
    file.close();
    if (file.error() != QFile::NoError)
        throw ExportError(CannotWriteText(path, file.errorString()));
}

}  // namespace korvel
