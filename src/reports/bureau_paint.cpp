// The document for the bureau drawn with QPainter, as the reports' PDF is: each document is
// first turned into blocks (a paragraph, a label with its value, a table row), the blocks
// are measured and laid on pages, then drawn. A table that goes on to the next page repeats
// its column titles there; a group's heading is not left alone at the foot of a page.
#include "reports/bureau_paint.h"

#include "records/ipra_results.h"
#include "reports/bureau_texts.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace korvel {

namespace {

// Blocks keep pointers to these fonts, so the object must outlive the layout that uses it.
struct Fonts {
    QFont body{u"DejaVu Sans"_qs, 9};
    QFont bold{u"DejaVu Sans"_qs, 9, QFont::Bold};
    QFont title{u"DejaVu Sans"_qs, 11, QFont::Bold};
    QFont small{u"DejaVu Sans"_qs, 7};
};

// The kind decides a block's column widths, its padding and what is drawn besides the text.
enum class BlockKind { Paragraph, Field, Row, Signature };

// Spacing is kept in points and the height in device units; height stays 0 until paginate()
// measures the block.
struct Block {
    BlockKind kind = BlockKind::Paragraph;
    QStringList cells;  // a paragraph: one; a field: label and value; a row: its cells
    const QFont* font = nullptr;
    Qt::Alignment align = Qt::AlignLeft;
    double before = 0;          // points above it
    bool header = false;        // a row of column titles
    bool keepWithNext = false;  // a heading
    int table = -1;             // a row's table, whose titles head it on a new page
    double height = 0;          // device units, once measured
};

// Shares of the width: a field's label, and the events' table (name, executor, date).
constexpr double kLabelShare = 0.36;
// The shares add up to 1, so the table fills the width; a row must have as many cells as there are
// shares, since measure() and draw() index the widths by cell.
const std::vector<double> kEventShares{0.55, 0.31, 0.14};
constexpr double kPadPoints = 2.5;

// Lays out one document at a time, in the order build(), paginate(), paint(). The placements hold
// indexes into blocks_, so they are valid only until the next build(). Positions and heights are
// in device units; unit_ converts points to them, for example 2 units a point at 144 dpi.
class DocumentLayout {
  public:
    DocumentLayout(QPagedPaintDevice& device, const Fonts& fonts)
        : device_(device), fonts_(fonts), unit_(device.logicalDpiY() / 72.0) {
        // Only the size of the printable area is taken, because painting starts at its top left
        // corner. It is read once, so the device's page layout must be set before this object is
        // made.
        page_ =
            QRectF(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiY()).size());
        // One line of the small font plus 6 points is kept free at the foot; bottom_ is where the
        // blocks must end and the footer's strip begins.
        const double footer = QFontMetricsF(fonts.small, &device).height() + 6 * unit_;
        bottom_ = page_.height() - footer;
    }

    // The blocks of one document, in reading order, and the tables' title rows.
    void build(const BureauDocument& d) {
        // The same layout serves one document after another. Both lists are cleared together
        // because titles_ holds indexes into blocks_.
        blocks_.clear();
        titles_.clear();
        paragraph(BureauDocumentTitle(), fonts_.title, Qt::AlignHCenter, 0);
        QString ipra = u"№ %1 от %2"_qs.arg(d.number, BureauDate(d.issued));
        const QString end = BureauEndText(d);
        if (!end.isEmpty())
            ipra += d.endless ? u", бессрочно"_qs : u", срок до "_qs + end;
        field(u"Индивидуальная программа (ИПРА)"_qs, ipra, 10);
        field(u"Протокол проведения медико-социальной экспертизы"_qs, BureauProtocolText(d));
        field(u"Бюро медико-социальной экспертизы, выдавшее ИПРА"_qs, d.sender);
        field(u"Инвалид (ребёнок-инвалид)"_qs, BureauPersonName(d.person));
        field(u"Дата рождения"_qs, BureauDate(d.person.birthDate));
        field(u"СНИЛС"_qs, d.person.snils);
        field(u"Ответственная медицинская организация"_qs, d.organisation);
        // The returned reference is used at once, before another block is added.
        paragraph(u"Мероприятия в сфере охраны здоровья"_qs, fonts_.bold, Qt::AlignLeft, 12)
            .keepWithNext = true;
        int n = 0;
        for (const BureauGroup& g : d.groups)
            group(g, ++n);
        paragraph(u"Итог выполнения ИПРА"_qs, fonts_.bold, Qt::AlignLeft, 12).keepWithNext = true;
        field(u"Восстановление нарушенных функций"_qs, OutcomeText(d.recover), 4);
        field(u"Достижение компенсации утраченных либо отсутствующих функций"_qs,
              OutcomeText(d.compens));
        // An empty comment is left out altogether, whereas the fields above show a dash when
        // empty.
        if (!d.outcomeNote.isEmpty())
            field(u"Комментарий"_qs, d.outcomeNote);
        Block sign;
        sign.kind = BlockKind::Signature;
        sign.cells = {d.signerPosition, d.signerName};
        sign.font = &fonts_.body;
        sign.before = 28;
        blocks_.push_back(sign);
        paragraph(u"Дата: "_qs + BureauDate(d.date), fonts_.body, Qt::AlignLeft, 10);
    }

    // The blocks measured and laid on pages: per page, the blocks' indexes with their tops.
    struct Placed {
        size_t block;
        double y;
        bool repeatedTitles = false;  // the table's titles again, above a continued table
    };
    // Measures all blocks, then fills pages from top to bottom, opening a new one when the next
    // block doesn't fit. There is always at least one page, and the space above a block is dropped
    // at the top of a page.
    std::vector<std::vector<Placed>> paginate() {
        for (Block& b : blocks_)
            b.height = measure(b);
        std::vector<std::vector<Placed>> pages(1);
        double y = 0;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            const Block& b = blocks_[i];
            const double before = pages.back().empty() ? 0 : b.before * unit_;
            // For example, with one unit a point, bottom_ 1000 and y 900, a heading 30 high with
            // 20 above it, followed by a block 50 high with 10 above it, needs 20+30+10+50 = 110.
            // That reaches 1010, so the heading moves to the next page, though it would have
            // fitted alone.
            double needed = before + b.height;
            // A heading goes with the block after it; a table's first row with its titles.
            if ((b.keepWithNext || b.header) && i + 1 < blocks_.size())
                needed += blocks_[i + 1].before * unit_ + blocks_[i + 1].height;
            // On an empty page the block is placed even if it is too tall, as another page would
            // give it no more room.
            if (y + needed > bottom_ && !pages.back().empty()) {
                pages.emplace_back();
                y = 0;
                // A data row that opens a new page gets its table's titles first. The title block
                // isn't copied: its index is placed again, and the row starts below it. A title
                // row is excluded because it is itself about to be placed.
                if (b.kind == BlockKind::Row && !b.header && b.table >= 0) {
                    const size_t titles = titles_[size_t(b.table)];
                    pages.back().push_back({titles, y, true});
                    y += blocks_[titles].height;
                }
            } else {
                y += before;
            }
            // Only the block's own height counts here; the room for the following block was needed
            // just to decide on the break.
            pages.back().push_back({i, y});
            // A block taller than a page is cut at its foot.
            y += std::min(b.height, bottom_);
        }
        return pages;
    }

    // Needs the heights set by paginate(), and the same blocks from which the placements were
    // made.
    void paint(QPainter& p, const std::vector<Placed>& placed) const {
        for (const Placed& at : placed)
            draw(p, blocks_[at.block], at.y);
    }

    void footer(QPainter& p, const QString& text) const {
        p.setFont(fonts_.small);
        p.drawText(QRectF(0, bottom_, page_.width(), page_.height() - bottom_),
                   Qt::AlignHCenter | Qt::AlignBottom, text);
    }

  private:
    // The reference points into blocks_ and is invalid once another block is added, so set what is
    // needed on it immediately. The font is kept by address: pass a member of fonts_, not a
    // temporary.
    Block& paragraph(const QString& text, const QFont& font, Qt::Alignment align, double before) {
        Block b;
        b.cells = {text};
        b.font = &font;
        b.align = align;
        b.before = before;
        blocks_.push_back(b);
        return blocks_.back();
    }

    // An empty value becomes a dash, so the reader sees that the field was considered and has no
    // content.
    void field(const QString& label, const QString& value, double before = 2) {
        Block b;
        b.kind = BlockKind::Field;
        b.cells = {label, value.isEmpty() ? u"—"_qs : value};
        b.font = &fonts_.body;
        b.before = before;
        blocks_.push_back(b);
    }

    // Rows have no space above them, so the cell borders of one table touch; group() gives the
    // title row its 3 points afterwards.
    void row(const QStringList& cells, bool header, int table) {
        Block b;
        b.kind = BlockKind::Row;
        b.cells = cells;
        b.font = header ? &fonts_.bold : &fonts_.body;
        b.header = header;
        b.table = table;
        blocks_.push_back(b);
    }

    // Adds the heading, the events and the result of one group. The heading names the prescribed
    // dates that are valid, so it may carry both, either or neither.
    void group(const BureauGroup& g, int n) {
        QString heading = u"%1. %2"_qs.arg(n).arg(g.caption);
        if (g.from.isValid() || g.to.isValid()) {
            heading += u", назначено"_qs;
            if (g.from.isValid())
                heading += u" с "_qs + BureauDate(g.from);
            if (g.to.isValid())
                heading += u" по "_qs + BureauDate(g.to);
        }
        paragraph(heading, fonts_.bold, Qt::AlignLeft, 8).keepWithNext = true;
        if (g.events.empty()) {
            paragraph(u"Мероприятия не проводились."_qs, fonts_.body, Qt::AlignLeft, 3);
        } else {
            // The table's number is its place in titles_, and the size of blocks_ is the index the
            // title row is about to get. Both must be taken before row() adds that block, or the
            // repeated titles would point at the wrong one.
            const int table = int(titles_.size());
            titles_.push_back(blocks_.size());
            row({u"Проведённое мероприятие"_qs, u"Исполнитель"_qs, u"Дата"_qs}, true, table);
            blocks_.back().before = 3;
            for (const BureauEvent& e : g.events)
                row({e.name, e.executor, BureauDate(e.date)}, false, table);
        }
        field(u"Результат"_qs, BureauResultText(g), 4);
        if (g.resultDate.isValid())
            field(u"Дата результата"_qs, BureauDate(g.resultDate));
        if (!g.resultNote.isEmpty())
            field(u"Комментарий"_qs, g.resultNote);
    }

    // The widths add up to the page's width for each kind, and their number matches what cellsOf()
    // returns.
    std::vector<double> widthsOf(const Block& b) const {
        const double w = page_.width();
        switch (b.kind) {
            case BlockKind::Field:
                return {w * kLabelShare, w * (1 - kLabelShare)};
            case BlockKind::Row: {
                std::vector<double> widths;
                for (double share : kEventShares)
                    widths.push_back(w * share);
                return widths;
            }
            case BlockKind::Signature:
                return {w * 0.45, w * 0.25, w * 0.30};
            case BlockKind::Paragraph:
                break;
        }
        return {w};
    }

    // A signature is stored as two texts but laid out as three columns: the position, an empty
    // column for the line to sign on, and the name.
    QStringList cellsOf(const Block& b) const {
        if (b.kind == BlockKind::Signature)
            return {b.cells.value(0), QString(), b.cells.value(1)};
        return b.cells;
    }

    const QFont& fontOf(const Block& b, int cell) const {
        // A field's label is bold, its value plain.
        return b.kind == BlockKind::Field && cell == 0 ? fonts_.bold : *b.font;
    }

    // Only table rows are padded, since only they have borders to keep the text away from.
    double pad(const Block& b) const { return b.kind == BlockKind::Row ? kPadPoints * unit_ : 0; }

    // The height is that of the tallest cell, found with the same widths and fonts draw() uses;
    // the two must be changed together, or text would be cut or overlap.
    double measure(const Block& b) const {
        const std::vector<double> widths = widthsOf(b);
        const QStringList cells = cellsOf(b);
        // Keeps a gap of 6 points between label and value. It is taken from both cells here but
        // only from the label in draw(), so the value is measured slightly narrower than it is
        // drawn.
        const double inner = b.kind == BlockKind::Field ? 6 * unit_ : 0;
        double h = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const QFontMetricsF m(fontOf(b, c), &device_);
            const double room = widths[size_t(c)] - 2 * pad(b) - inner;
            const QString& text = cells.at(c);
            // Most texts fit on one line: measured once, without a wrapped layout.
            if (!text.contains(u'\n') && m.horizontalAdvance(text) <= room)
                h = std::max(h, m.height());
            else
                h = std::max(
                    h, m.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, text).height());
        }
        if (b.kind == BlockKind::Signature)
            h += 14 * unit_;  // room to sign above the line
        return h + 2 * pad(b);
    }

    void draw(QPainter& p, const Block& b, double y) const {
        const std::vector<double> widths = widthsOf(b);
        const QStringList cells = cellsOf(b);
        // Limits a block taller than the remaining room to the space above the footer.
        const double h = std::min(b.height, bottom_ - y);
        double left = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const double w = widths[size_t(c)];
            QRectF box(left, y, w, h);
            if (b.kind == BlockKind::Row) {
                if (b.header)
                    p.fillRect(box, QColor(235, 235, 235));
                p.drawRect(box);
            }
            if (b.kind == BlockKind::Signature && c == 1) {
                // The line to sign on, under the room left for the signature.
                const double base = y + h - QFontMetricsF(*b.font, p.device()).descent();
                p.drawLine(QPointF(left + 6 * unit_, base), QPointF(left + w - 6 * unit_, base));
            }
            Qt::Alignment align = b.kind == BlockKind::Paragraph ? b.align : Qt::AlignLeft;
            if (b.kind == BlockKind::Signature) {
                // The texts take the lowest line of the block, level with the signing line,
                // leaving the extra 14 points from measure() empty above them.
                box.setTop(y + h - QFontMetricsF(*b.font, p.device()).height());
                if (c == 2)
                    align = Qt::AlignRight;
            }
            // The right edge of the label is drawn in, so that a long label wraps before it
            // touches the value.
            const double inner = b.kind == BlockKind::Field && c == 0 ? 6 * unit_ : 0;
            p.setFont(fontOf(b, c));
            p.drawText(box.adjusted(pad(b), pad(b), -pad(b) - inner, -pad(b)),
                       Qt::TextWordWrap | align | Qt::AlignTop, cells.at(c));
            left += w;
        }
    }

    QPagedPaintDevice& device_;
    const Fonts& fonts_;
    double unit_;
    QRectF page_;
    double bottom_ = 0;
    std::vector<Block> blocks_;
    std::vector<size_t> titles_;  // per table, the block of its column titles
};

}  // namespace

// The margins are left, top, right and bottom: on A4, 210 mm wide, they leave 210-25-12 = 173 mm
// for text, of which a field's label takes about 62 mm.
QPageLayout BureauPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 15, 12, 15),
                       QPageLayout::Millimeter);
}

// Draws the documents one after another on the device, each starting on a new page and numbering
// its sheets from 1. Returns false when painting can't begin or when progress asks to stop; pages
// drawn by then are not taken back.
bool PaintBureauDocuments(const std::vector<BureauDocument>& documents, QPagedPaintDevice& device,
                          const BureauProgress& progress) {
    const Fonts fonts;
    DocumentLayout layout(device, fonts);
    QPainter p;
    if (!p.begin(&device))
        return false;
    // A line half a point thick, converted to device units, serves for table borders and the
    // signing line.
    p.setPen(QPen(Qt::black, 0.5 * device.logicalDpiY() / 72.0));
    bool first = true;
    qint64 done = 0;
    for (const BureauDocument& d : documents) {
        layout.build(d);
        const auto pages = layout.paginate();
        for (size_t pg = 0; pg < pages.size(); ++pg) {
            // The painter begins on a page that already exists, so asking for one before the first
            // sheet would leave a blank page in front.
            if (!first)
                device.newPage();
            first = false;
            layout.paint(p, pages[pg]);
            layout.footer(
                p, u"ИПРА № %1 · лист %2 из %3"_qs.arg(d.number).arg(pg + 1).arg(pages.size()));
        }
        ++done;
        // Progress is optional and is called after each whole document, so a stop never falls
        // between the sheets of one.
        if (progress && !progress(done, qint64(documents.size()))) {
            p.end();
            return false;
        }
    }
    p.end();
    return true;
}

}  // namespace korvel
