/*
 * Maps a format word, matched exactly and by case, to a new writer the caller owns. A null from
 * one lookup does not rule the word out, as the other may have it.
 */
#include "reports/bureau_writer.h"

#include "reports/bureau_pdf_writer.h"
#include "reports/bureau_register.h"
#include "reports/bureau_xml_writer.h"

namespace korvel {

std::unique_ptr<BureauWriter> BureauWriterOfWord(const QString& word) {
    if (word == u"xml")
        return std::make_unique<BureauXmlWriter>();
    if (word == u"pdf")
        return std::make_unique<BureauPdfWriter>();
    return nullptr;
}

std::unique_ptr<BureauBatchWriter> BureauBatchWriterOfWord(const QString& word) {
    if (word == u"xlsx")
        return std::make_unique<BureauXlsxRegister>();
    return nullptr;
}

// Not derived from the lookups above: a new word goes in both places.
QStringList BureauFormatWords() {
    return {u"xml"_qs, u"pdf"_qs, u"xlsx"_qs};
}

}  // namespace korvel
