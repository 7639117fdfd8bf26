/*
 * Reads the bureau documents of a selection and shows such documents in Qt's print preview.
 * Reading and showing are separate steps, joined by the vector of documents that the first returns
 * and the second draws.
 */
#include "pages/reports/bureau_preview.h"

#include "data/dm.h"
#include "platform/dialogs.h"
#include "reports/bureau_paint.h"
#include "reports/bureau_texts.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace korvel {

std::vector<BureauDocument> ReadBureauForScreen(QWidget* parent, const BureauSelection& s) {
    const ReadRoute::Choice from = dm->reads.choose();
    // The warning comes before the wait cursor is set, so it is answered under the normal one.
    if (!from.notice.isEmpty())
        Dialogs::warn(parent, from.notice);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        std::vector<BureauDocument> documents = ReadBureauDocuments(from.connection, s);
        QApplication::restoreOverrideCursor();
        return documents;
    } catch (...) {
        // Override cursors stack, so a failed read must also undo its own before the exception
        // goes on to the caller.
        QApplication::restoreOverrideCursor();
        throw;
    }
}

QString BureauPreviewTitle(const std::vector<BureauDocument>& documents) {
    if (documents.size() == 1)
        return u"Сведения для бюро: ИПРА № "_qs + documents.front().number;
    return u"Сведения для бюро: ИПРА — %1"_qs.arg(documents.size());
}

void PreviewBureauDocuments(QWidget* parent, const std::vector<BureauDocument>& documents) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(BureauPageLayout());
    printer.setDocName(BureauPreviewTitle(documents));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(BureauPreviewTitle(documents));
    // The preview may ask for painting repeatedly; the reference holds because exec returns only
    // after closing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&documents](QPrinter* p) { PaintBureauDocuments(documents, *p); });
    preview.exec();
}

}  // namespace korvel
