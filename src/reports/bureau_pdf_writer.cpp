#include "reports/bureau_pdf_writer.h"

#include "data/errors.h"
#include "reports/bureau_paint.h"
#include "reports/bureau_texts.h"

#include <QPdfWriter>

namespace korvel {

void BureauPdfWriter::write(const BureauDocument& document, QIODevice& out) const {
    bool painted = false;
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(u"%1 (ИПРА № %2)"_qs.arg(BureauDocumentTitle(), document.number));
        pdf.setCreator(u"korvel"_qs);
        pdf.setResolution(72);  // one unit a point
        pdf.setPageLayout(BureauPageLayout());
        painted = PaintBureauDocuments({document}, pdf);
    }  // the writer ends the file as it goes
    // A write the device refused is found by the file's own checks (bureau_files.cpp).
    if (!painted)
        throw Error(u"Файл не записан: не удалось начать документ PDF"_qs);
}

}  // namespace korvel
