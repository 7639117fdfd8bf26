#pragma once

#include "data/errors.h"
#include "reports/report.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace korvel {

enum class ExportFormat { Xlsx, Csv, Pdf };

// "xlsx", "csv", "pdf" and back; also how a file name ends.
QString FormatWord(ExportFormat format);
std::optional<ExportFormat> FormatOfWord(const QString& word);

// Told how many rows are written of how many; answering false stops the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// The file could not be written; the text names it and says why.
class ExportError : public Error {
  public:
    using Error::Error;
};

// The export was stopped by its progress callback.
class ExportCancelled : public Error {
  public:
    ExportCancelled() : Error(u"Экспорт отменён"_qs) {}
};

// Writes the report to `path` in the given format. The file is written under a temporary
// name beside it and renamed into place only when complete, so a failed or cancelled
// export leaves no half-written file and an older file of that name untouched.
void ExportReport(const Report& report, ExportFormat format, const QString& path,
                  const ExportProgress& progress = {});

// The writers themselves, each to a finished temporary file (see ExportReport).
void WriteCsv(const Report& report, const QString& path, const ExportProgress& progress);
void WriteXlsx(const Report& report, const QString& path, const ExportProgress& progress);
void WritePdf(const Report& report, const QString& path, const ExportProgress& progress);

// How a report lies on paper (A4, landscape when its table is wide), and the drawing itself
// on any paged device: a PDF file or a printer. False when painting could not start.
QPageLayout ReportPageLayout(const Report& report);
bool PaintReport(const Report& report, QPagedPaintDevice& device, const ExportProgress& progress);

// "Не удалось записать файл …: reason".
QString CannotWriteText(const QString& path, const QString& reason);

}  // namespace korvel
