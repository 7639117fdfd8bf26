// PDF through Qt's PDF writer: A4, landscape when the table is wide; every page heads with
// the organisation and the day the report was made and ends with its page number; the first
// page carries the title, the period and the preamble; the table breaks between rows and
// repeats its column titles on every page; the charts follow, one a page.
#include "reports/report_export.h"
#include "reports/report_layout.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <numeric>

namespace korvel {

namespace {

// Points between a cell's border and its text; multiplied by the device's units a point.
constexpr double kPadPoints = 3.0;
double kPad = kPadPoints;

struct Fonts {
    QFont body{u"DejaVu Sans"_qs, 8};
    QFont bold{u"DejaVu Sans"_qs, 8, QFont::Bold};
    QFont title{u"DejaVu Sans"_qs, 13, QFont::Bold};
    QFont small{u"DejaVu Sans"_qs, 7};
};

// Column widths in points filling `width`: each column as wide as its text asks, within a
// minimum and a maximum share, then all scaled to the width.
std::vector<double> columnWidths(const Report& report, const Fonts& fonts, double width,
                                 QPaintDevice* device) {
    const QFontMetricsF body(fonts.body, device), bold(fonts.bold, device);
    std::vector<double> wanted;
    const size_t sample = std::min<size_t>(report.rows.size(), 500);
    for (int c = 0; c < report.columns.size(); ++c) {
        double w = 0;
        // A title may wrap at its blanks: its longest word must fit.
        for (const QString& word : report.columns.at(c).title.split(u' '))
            w = std::max(w, bold.horizontalAdvance(word));
        double longest = 0;
        for (size_t r = 0; r < sample; ++r)
            longest = std::max(longest, body.horizontalAdvance(cellText(report.rows[r].value(c))));
        w = std::max(w, std::min(longest, width * 0.35));
        wanted.push_back(w + 2 * kPad);
    }
    const double sum = std::accumulate(wanted.begin(), wanted.end(), 0.0);
    for (double& w : wanted)
        w = w * width / std::max(sum, 1.0);
    return wanted;
}

// A row laid out: its cells, the width each takes on one line (negative when it wraps), its
// height and whether it is a total.
struct LaidRow {
    QStringList cells;
    std::vector<double> oneLine;
    double height = 0;
    bool bold = false;
};

// Most cells fit on one line: they are measured once, and only the others are laid out with
// word wrap, which costs many times more.
LaidRow layRow(QStringList cells, const std::vector<double>& widths, const QFont& font,
               QPaintDevice* device) {
    const QFontMetricsF m(font, device);
    LaidRow row;
    double h = m.height();
    for (int c = 0; c < cells.size(); ++c) {
        const double room = widths[size_t(c)] - 2 * kPad;
        const QString& text = cells.at(c);
        const double advance = text.contains(u'\n') ? -1 : m.horizontalAdvance(text);
        if (advance >= 0 && advance <= room) {
            row.oneLine.push_back(advance);
            continue;
        }
        row.oneLine.push_back(-1);
        const QRectF r =
            m.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
        h = std::max(h, r.height());
    }
    row.cells = std::move(cells);
    row.height = h + 2 * kPad;
    return row;
}

double rowHeight(const QStringList& cells, const std::vector<double>& widths, const QFont& font,
                 QPaintDevice* device) {
    return layRow(cells, widths, font, device).height;
}

void drawRow(QPainter& p, const QStringList& cells, const std::vector<double>& widths,
             const QList<ReportColumn>& columns, double x, double y, double h, bool header,
             const std::vector<double>& oneLine = {}) {
    const double ascent = QFontMetricsF(p.font(), p.device()).ascent();
    double left = x;
    for (int c = 0; c < cells.size(); ++c) {
        const double w = widths[size_t(c)];
        const QRectF box(left, y, w, h);
        if (header)
            p.fillRect(box, QColor(230, 230, 230));
        p.drawRect(box);
        const bool number = !header && columns.at(c).kind == ColumnKind::Integer;
        const double advance = size_t(c) < oneLine.size() ? oneLine[size_t(c)] : -1;
        if (advance >= 0) {
            // On one line: drawn at its baseline, without a layout of its own.
            const double at = number ? left + w - kPad - advance : left + kPad;
            p.drawText(QPointF(at, y + kPad + ascent), cells.at(c));
        } else {
            p.drawText(box.adjusted(kPad, kPad, -kPad, -kPad),
                       Qt::TextWordWrap | (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                       cells.at(c));
        }
        left += w;
    }
}

}  // namespace

void WritePdf(const Report& report, const QString& path, const ExportProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(CannotWriteText(path, file.errorString()));
    QPdfWriter pdf(&file);
    pdf.setTitle(report.title);
    pdf.setCreator(u"korvel"_qs);
    pdf.setResolution(72);  // one unit a point
    pdf.setPageLayout(ReportPageLayout(report));
    if (!PaintReport(report, pdf, progress))
        throw ExportError(CannotWriteText(path, u"не удалось начать документ PDF"_qs));
    file.close();
    if (file.error() != QFile::NoError)
        throw ExportError(CannotWriteText(path, file.errorString()));
}

QPageLayout ReportPageLayout(const Report& report) {
    const bool wide = report.columns.size() > 6;
    return QPageLayout(QPageSize(QPageSize::A4),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

bool PaintReport(const Report& report, QPagedPaintDevice& pdf, const ExportProgress& progress) {
    // Everything below is measured in device units; a point is `unit` of them.
    const double unit = pdf.logicalDpiY() / 72.0;
    kPad = kPadPoints * unit;
    const Fonts fonts;
    const QRectF page(QPointF(0, 0), pdf.pageLayout().paintRectPixels(pdf.logicalDpiY()).size());
    const std::vector<double> widths = columnWidths(report, fonts, page.width(), &pdf);

    QStringList titles;
    for (const ReportColumn& c : report.columns)
        titles.append(c.title);
    const double headerHeight = rowHeight(titles, widths, fonts.bold, &pdf);
    const QFontMetricsF smallMetrics(fonts.small, &pdf);
    const double top = smallMetrics.height() + 6 * unit;  // the running head
    const double bottom =
        page.height() - smallMetrics.height() - 6 * unit;  // above the page number

    // Lay the rows out on pages first, so that every page can say how many there are.
    QStringList heading = HeadingLines(report);
    heading.removeAll(report.organisation);  // the running head names it
    heading.removeAll(MadeLine(report));
    double firstTop = top;
    {
        const QFontMetricsF tm(fonts.title, &pdf), bm(fonts.body, &pdf);
        for (int i = 0; i < heading.size(); ++i) {
            const QFontMetricsF& m = i == 0 ? tm : bm;
            firstTop +=
                m.boundingRect(QRectF(0, 0, page.width(), 1e6), Qt::TextWordWrap, heading.at(i))
                    .height() +
                3;
        }
        firstTop += 6 * unit;
    }
    std::vector<std::vector<LaidRow>> pages(1);
    double y = firstTop + headerHeight;
    for (size_t r = 0; r < report.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < report.columns.size(); ++c)
            cells.append(cellText(report.rows[r].value(c)));
        const bool total = report.isTotal(r);
        LaidRow row = layRow(std::move(cells), widths, total ? fonts.bold : fonts.body, &pdf);
        row.bold = total;
        // A row taller than a page is cut.
        row.height = std::min(row.height, bottom - top - headerHeight);
        if (y + row.height > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top + headerHeight;
        }
        y += row.height;
        pages.back().push_back(std::move(row));
    }
    const int pageCount = int(pages.size()) + int(report.charts.size());

    QPainter p;
    if (!p.begin(&pdf))
        return false;
    p.setPen(QPen(Qt::black, 0.5 * unit));
    int pageNo = 0;
    auto frame = [&] {
        ++pageNo;
        p.setFont(fonts.small);
        p.drawText(QRectF(0, 0, page.width(), top), Qt::AlignLeft | Qt::AlignTop,
                   report.organisation);
        p.drawText(QRectF(0, 0, page.width(), top), Qt::AlignRight | Qt::AlignTop,
                   MadeLine(report));
        p.drawText(QRectF(0, bottom, page.width(), page.height() - bottom),
                   Qt::AlignHCenter | Qt::AlignBottom,
                   u"Страница %1 из %2"_qs.arg(pageNo).arg(pageCount));
    };
    const qint64 total = qint64(report.rows.size());
    qint64 done = 0;
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            pdf.newPage();
        frame();
        double at = top;
        if (pg == 0) {
            for (int i = 0; i < heading.size(); ++i) {
                p.setFont(i == 0 ? fonts.title : fonts.body);
                const QRectF r = p.boundingRect(QRectF(0, at, page.width(), 1e6), Qt::TextWordWrap,
                                                heading.at(i));
                p.drawText(r, Qt::TextWordWrap, heading.at(i));
                at += r.height() + 3 * unit;
            }
            at = firstTop;
        }
        p.setFont(fonts.bold);
        drawRow(p, titles, widths, report.columns, 0, at, headerHeight, true);
        at += headerHeight;
        for (const LaidRow& row : pages[pg]) {
            p.setFont(row.bold ? fonts.bold : fonts.body);
            drawRow(p, row.cells, widths, report.columns, 0, at, row.height, false, row.oneLine);
            at += row.height;
            ++done;
            if (progress && (done % 500 == 0 || done == total) && !progress(done, total)) {
                p.end();
                throw ExportCancelled();
            }
        }
    }
    for (const QImage& chart : report.charts) {
        pdf.newPage();
        frame();
        const QRectF room(0, top, page.width(), bottom - top);
        QSizeF size = chart.size();
        size.scale(room.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(room.topLeft(), size), chart);
    }
    p.end();
    return true;
}

}  // namespace korvel
