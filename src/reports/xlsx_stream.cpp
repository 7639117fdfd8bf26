/*
 * Turns cells into the XML of a single worksheet and streams it into a ZIP archive, adding the
 * small fixed parts of the book at the end. text() and number() both go through cell(), which
 * closes and opens rows and passes the buffer on when it has grown large. The first flush() writes
 * the sheet's opening, so the frozen rows must be known by then, while the filter is read only in
 * close(). close() must come last: it ends the sheet's entry before the other parts are added,
 * because the archive takes one entry at a time.
 */
#include "reports/xlsx_stream.h"

#include <charconv>
#include <cmath>

namespace korvel {

namespace {

// A mark to flush at, not a limit: the size is looked at only between rows, so a piece may run
// over it by the length of a row.
constexpr size_t kPiece = 1 << 18;

const char kXml[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Takes a 0-based column and counts in 26s without a zero digit, hence the minus one at each step.
// 0 gives A and 25 gives Z; 26 becomes 27, which yields A, leaves 1, yields A again and ends as
// AA.
std::string columnName(int c) {
    std::string name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

// to_chars ignores the locale and writes no terminating zero, so the end comes from r.ptr. The
// longest 64-bit value takes 20 characters with its sign.
void appendInt(std::string& s, long long v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    s.append(b, r.ptr);
}

// The UTF-8 of `value` with what XML reserves escaped.
void appendEscaped(std::string& s, const QString& value) {
    // Going byte by byte is sound in UTF-8, where the bytes of a multi-byte character are all
    // above 0x7f and cannot be mistaken for the characters escaped below.
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        switch (c) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            // An XML parser turns a bare carriage return into a line feed; as a character
            // reference it survives the reading.
            case '\r':
                s += "&#13;";
                break;
            default:
                s += c;
        }
    }
}

// Such a text needs xml:space="preserve", or a reader may drop the spaces at its ends.
bool spaceAtEnds(const QString& v) {
    return !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
}

// The width as the spreadsheet stores it: characters of the widest digit (7 pixels) with
// the cell's padding (5 pixels), in 1/256 of a character.
double storedWidth(double chars) {
    if (chars <= 0)
        return 0;
    // For 10 characters: 75 / 7 is 10.714, times 256 is 2742.86, cut to 2742, which gives
    // 10.7109375.
    return std::floor((chars * 7 + 5) / 7 * 256) / 256;
}

// The six formats in cellXfs stand in the order of the Style enum, whose number cell() writes as
// the index: Date is 3 and takes format 164, Text is 5 and wraps. A change of order in one needs
// the same change in the other. The fills none and gray125 are the two that spreadsheets reserve
// at the start of the list.
const char kStyles[] =
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy\"/></numFmts>"
    "<fonts count=\"3\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"12\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border><left/><right/><top/><bottom style=\"thin\"><color auto=\"1\"/></bottom>"
    "<diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs><cellXfs count=\"6\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
    "applyBorder=\"1\" applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\" applyAlignment=\"1\"><alignment vertical=\"top\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
    "</cellStyles>";

}  // namespace

XlsxStream::XlsxStream(const QString& path, const QString& sheetName,
                       const std::vector<double>& widths)
    : zip_(path), sheetName_(sheetName), widths_(widths) {
    // The names are made once here because cell() needs one for every cell.
    for (size_t c = 0; c < widths.size(); ++c)
        letters_.push_back(columnName(int(c)));
    // The room above the mark is for the row that crosses it, so the buffer seldom has to grow.
    xml_.reserve(kPiece + 4096);
}

// Leaves the cell's opening tag without its ">", so that the caller can add the type and the
// value.
void XlsxStream::cell(int row, int column, Style style) {
    // A different number is taken for a new row, so going back to an earlier one would write that
    // row twice.
    if (row != row_) {
        if (row_ >= 0)
            xml_ += "</row>";
        // Done after the old row is closed and before the new one is opened.
        if (xml_.size() >= kPiece)
            flush();
        row_ = row;
        xml_ += "<row r=\"";
        appendInt(xml_, row + 1);
        // Looked at only while the row is being opened, and only the last row given to rowHeight()
        // is remembered.
        if (row == highRow_) {
            char b[32];
            const auto r = std::to_chars(b, b + sizeof b, highPoints_);
            // Each piece starts by closing the quote left open before it; the last quote is closed
            // with the tag.
            xml_ += "\" ht=\"";
            xml_.append(b, r.ptr);
            xml_ += "\" customHeight=\"1";
        }
        xml_ += "\">";
    }
    xml_ += "<c r=\"";
    // A column beyond the given widths still gets its name, worked out on the spot.
    xml_ += column < int(letters_.size()) ? letters_[size_t(column)] : columnName(column);
    appendInt(xml_, row + 1);
    xml_ += "\"";
    if (style != Plain) {
        xml_ += " s=\"";
        appendInt(xml_, style);
        xml_ += "\"";
    }
}

void XlsxStream::rowHeight(int row, double points) {
    highRow_ = row;
    highPoints_ = points;
}

void XlsxStream::text(int row, int column, const QString& value, Style style) {
    cell(row, column, style);
    xml_ += spaceAtEnds(value) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                               : " t=\"inlineStr\"><is><t>";
    appendEscaped(xml_, value);
    xml_ += "</t></is></c>";
}

void XlsxStream::number(int row, int column, double value, Style style) {
    cell(row, column, style);
    xml_ += "><v>";
    // Whole numbers are written digit by digit, as to_chars would shorten 1000000 to 1e+06. Below
    // 1e15 a double holds them exactly and the cast cannot overflow.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        appendInt(xml_, (long long)value);
    } else {
        char b[32];
        const auto r = std::to_chars(b, b + sizeof b, value);
        xml_.append(b, r.ptr);
    }
    xml_ += "</v></c>";
}

void XlsxStream::freeze(int row) {
    frozen_ = row;
}

void XlsxStream::autofilter(int row) {
    filter_ = row;
}

// The sheet's opening: the view with its frozen rows and the columns' widths.
void XlsxStream::startSheet() {
    std::string head = kXml;
    head += "<worksheet xmlns=\"";
    head += kMain;
    head += "\" xmlns:r=\"";
    head += kRel;
    head += "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">";
    // The 0-based row is also the count of rows above it: 3 freezes rows 1 to 3 and starts the
    // scrolling part at A4.
    if (frozen_ > 0) {
        head += "<pane ySplit=\"";
        appendInt(head, frozen_);
        head += "\" topLeftCell=\"A";
        appendInt(head, frozen_ + 1);
        head += "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>";
    }
    head += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!widths_.empty()) {
        head += "<cols>";
        for (size_t c = 0; c < widths_.size(); ++c) {
            head += "<col min=\"";
            appendInt(head, static_cast<long long>(c + 1));
            head += "\" max=\"";
            appendInt(head, static_cast<long long>(c + 1));
            head += "\" width=\"";
            char b[32];
            const auto r = std::to_chars(b, b + sizeof b, storedWidth(widths_[c]));
            head.append(b, r.ptr);
            head += "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";
    // The entry stays open across all the flushes, until close() ends it.
    zip_.open("xl/worksheets/sheet1.xml");
    zip_.write(head.data(), head.size());
    started_ = true;
}

void XlsxStream::flush() {
    // close() flushes too, so a short or empty sheet also gets its opening.
    if (!started_)
        startSheet();
    zip_.write(xml_.data(), xml_.size());
    xml_.clear();
}

void XlsxStream::close() {
    if (row_ >= 0)
        xml_ += "</row>";
    xml_ += "</sheetData>";
    std::string range;
    // Row 4 with six columns gives $A$5:$F$5 for the defined name and A5:F5 for the filter itself.
    // Without widths there is no last column to name, and no filter is written.
    if (filter_ >= 0 && !letters_.empty()) {
        range = "$A$" + std::to_string(filter_ + 1) + ":$" + letters_.back() + "$" +
                std::to_string(filter_ + 1);
        xml_ += "<autoFilter ref=\"A" + std::to_string(filter_ + 1) + ":" + letters_.back() +
                std::to_string(filter_ + 1) + "\"/>";
    }
    // The sheet's elements have a fixed order: the filter follows the rows and comes before the
    // margins.
    xml_ +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
        "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    flush();
    zip_.closeEntry();

    // Inside a quoted sheet name an apostrophe is doubled: Q'1 is referred to as 'Q''1'!. The
    // doubling is only for the reference; the sheet element takes the name as it is.
    QString quoted = sheetName_;
    quoted.replace(u'\'', u"''"_qs);
    std::string name;
    appendEscaped(name, sheetName_);
    std::string book = std::string(kXml) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                       "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"" + name +
                       "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    if (!range.empty()) {
        std::string reference;
        appendEscaped(reference, u"'"_qs + quoted + u"'!"_qs);
        book +=
            "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
            "hidden=\"1\">" +
            reference + range + "</definedName></definedNames>";
    }
    book += "</workbook>";
    const std::string types =
        std::string(kXml) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>";
    const std::string rels = std::string(kXml) +
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                             "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                             kRel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The ids tie the parts together: rId1 is the one the workbook's sheet element names.
    const std::string bookRels =
        std::string(kXml) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
        kRel + "/styles\" Target=\"styles.xml\"/></Relationships>";
    const std::string styles =
        std::string(kXml) + "<styleSheet xmlns=\"" + kMain + "\">" + kStyles + "</styleSheet>";
    const auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), qsizetype(s.size()));
    };
    zip_.add("[Content_Types].xml", bytes(types));
    zip_.add("_rels/.rels", bytes(rels));
    zip_.add("xl/workbook.xml", bytes(book));
    zip_.add("xl/_rels/workbook.xml.rels", bytes(bookRels));
    zip_.add("xl/styles.xml", bytes(styles));
    zip_.close();
}

}  // namespace korvel
