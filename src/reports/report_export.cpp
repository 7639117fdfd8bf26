/*
 * Writes a report to disk through a temporary file. ExportReport creates that file beside the
 * target, has the writer for the chosen format fill it by name, then renames it over the target;
 * if a step throws, the QTemporaryFile destructor does the cleanup. FormatWord holds the format
 * words, and FormatOfWord searches through it instead of keeping a second table.
 */
#include "reports/report_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace korvel {

QString FormatWord(ExportFormat format) {
    switch (format) {
        case ExportFormat::Xlsx:
            return u"xlsx"_qs;
        case ExportFormat::Csv:
            return u"csv"_qs;
        case ExportFormat::Pdf:
            return u"pdf"_qs;
    }
    return {};
}

std::optional<ExportFormat> FormatOfWord(const QString& word) {
    // Only the argument is lowered, so FormatWord must return lower-case words; "PDF" gives Pdf.
    for (ExportFormat f : {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Pdf})
        if (FormatWord(f) == word.toLower())
            return f;
    return std::nullopt;
}

QString CannotWriteText(const QString& path, const QString& reason) {
    return u"Не удалось записать файл %1: %2"_qs.arg(QDir::toNativeSeparators(path), reason);
}

void ExportReport(const Report& report, ExportFormat format, const QString& path,
                  const ExportProgress& progress) {
    const QFileInfo target(path);
    if (target.isDir())
        throw ExportError(CannotWriteText(path, u"это папка"_qs));
    // The temporary file lives beside the target, so the rename stays on one file system.
    QTemporaryFile temporary(target.absolutePath() + u"/."_qs + target.fileName() + u".XXXXXX"_qs);
    if (!temporary.open())
        throw ExportError(CannotWriteText(path, temporary.errorString()));
    // open() was needed to create the file and settle its name; it is closed so that the writer
    // can open it by that name.
    temporary.close();
    const QString written = temporary.fileName();
    switch (format) {
        case ExportFormat::Csv:
            WriteCsv(report, written, progress);
            break;
        case ExportFormat::Xlsx:
            WriteXlsx(report, written, progress);
            break;
        case ExportFormat::Pdf:
            WritePdf(report, written, progress);
            break;
    }
    // Replace the target in one step (rename over it); until then an older file stays whole.
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(written.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failed);
    if (failed)
        throw ExportError(CannotWriteText(path, QString::fromLocal8Bit(failed.message())));
    // Set only after the rename: any earlier, a failure would leave the temporary file behind.
    temporary.setAutoRemove(false);
}

}  // namespace korvel
