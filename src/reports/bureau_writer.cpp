#include "reports/bureau_writer.h"

#include "reports/bureau_xml_writer.h"

namespace korvel {

std::unique_ptr<BureauWriter> BureauWriterOfWord(const QString& word) {
    if (word == u"xml")
        return std::make_unique<BureauXmlWriter>();
    return nullptr;
}

QStringList BureauFormatWords() {
    return {u"xml"_qs};
}

}  // namespace korvel
