/*
 * Takes a finished report out of the program, either to a file or to a printer. The export settles
 * the path and format first, then runs ExportReport on the calling thread with a callback that
 * reports progress and carries the user's cancel back. The print path hands Qt's preview a painter
 * callback.
 */
#include "pages/reports/export_dialog.h"

#include "platform/dialogs.h"
#include "reports/report_export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace korvel {

namespace {

const QString kFilters =
    u"Книга Excel (*.xlsx);;Текст CSV для Excel (*.csv);;Документ PDF (*.pdf)"_qs;

// Rows from which the progress window shows.
constexpr qint64 kProgressFrom = 2000;

}  // namespace

bool ExportWithDialog(QWidget* parent, const Report& report, const QString& suggestedName) {
    QString path = Dialogs::chooseSaveFile(
        parent, u"Экспорт"_qs, QDir::home().filePath(suggestedName + u".xlsx"_qs), kFilters);
    if (path.isEmpty())
        return false;
    // The name's ending decides the format; an ending that is not recognised stays in the name and
    // gets .xlsx after it.
    std::optional<ExportFormat> format = FormatOfWord(QFileInfo(path).suffix());
    if (!format) {
        format = ExportFormat::Xlsx;
        path += u".xlsx"_qs;
    }
    std::unique_ptr<QProgressDialog> progress;
    const qint64 rows = qint64(report.rows.size());
    // A report of 1999 rows leaves the pointer null and shows no window; one of 2000 rows gets it.
    if (rows >= kProgressFrom) {
        progress =
            std::make_unique<QProgressDialog>(u"Экспорт…"_qs, u"Отменить"_qs, 0, int(rows), parent);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(300);
    }
    const ExportProgress tell = [&](qint64 done, qint64) {
        if (!progress)
            return true;
        progress->setValue(int(done));
        // The export holds the GUI thread, so a click on the cancel button arrives only through
        // this call; false then asks for a stop.
        QApplication::processEvents();
        return !progress->wasCanceled();
    };
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ExportReport(report, *format, path, tell);
        QApplication::restoreOverrideCursor();
        Dialogs::informSaved(parent, path);
        return true;
    } catch (const ExportCancelled&) {
        QApplication::restoreOverrideCursor();
        return false;
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Dialogs::refuse(parent, e.text());
        return false;
    }
}

void PrintWithPreview(QWidget* parent, const Report& report) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout(report));
    printer.setDocName(report.title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(u"Печать: "_qs + report.title);
    // The preview asks for painting again whenever it needs fresh pages. The lambda keeps only a
    // reference to the report, which holds because exec() blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter* p) { PaintReport(report, *p, {}); });
    preview.exec();
}

}  // namespace korvel
