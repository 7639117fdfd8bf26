#include "reports/bureau_files.h"

#include "data/errors.h"
#include "reports/report_export.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>

namespace korvel {

QString BureauFileName(const BureauDocument& document, const BureauWriter& writer) {
    static const QRegularExpression unsafe(uR"([\\/:*?"<>|\s\x00-\x1f]+)"_qs);
    QString number = document.number;
    number.replace(unsafe, u"_"_qs);
    return u"ИПРА_%1_%2.%3"_qs.arg(number).arg(document.prgId).arg(writer.suffix());
}

namespace {

void makeDir(const QString& dir) {
    if (!QDir().mkpath(dir))
        throw Error(u"Не удалось создать папку %1"_qs.arg(QDir::toNativeSeparators(dir)));
}

// The finished temporary file in the place of `path`, in one step.
void renameInto(QTemporaryFile& temporary, const QString& path) {
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failed);
    if (failed)
        throw Error(CannotWriteText(path, QString::fromLocal8Bit(failed.message())));
    temporary.setAutoRemove(false);
}

// As every report file: a temporary file beside the target (readable by its owner only, on
// the target's file system), renamed over it when whole.
void writeOne(const BureauDocument& d, const BureauWriter& writer, const QString& path) {
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + u"/.bureau.XXXXXX"_qs);
    if (!temporary.open())
        throw Error(CannotWriteText(path, temporary.errorString()));
    writer.write(d, temporary);
    if (!temporary.flush() || temporary.error() != QFileDevice::NoError)
        throw Error(CannotWriteText(path, temporary.errorString()));
    temporary.close();
    renameInto(temporary, path);
}

}  // namespace

QStringList WriteBureauFiles(const std::vector<BureauDocument>& documents,
                             const BureauWriter& writer, const QString& dir) {
    makeDir(dir);
    QStringList written;
    for (const BureauDocument& d : documents) {
        const QString path = QDir(dir).filePath(BureauFileName(d, writer));
        writeOne(d, writer, path);
        written << path;
    }
    return written;
}

QString WriteBureauBatch(const std::vector<BureauDocument>& documents,
                         const BureauSelection& selection, const BureauBatchWriter& writer,
                         const QString& dir) {
    makeDir(dir);
    const QString path = QDir(dir).filePath(writer.baseName(selection) + u"."_qs + writer.suffix());
    // The temporary file is made (owner only) and closed; the writer writes it by its name.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + u"/.bureau.XXXXXX"_qs);
    if (!temporary.open())
        throw Error(CannotWriteText(path, temporary.errorString()));
    temporary.close();
    writer.write(documents, selection, temporary.fileName());
    renameInto(temporary, path);
    return path;
}

}  // namespace korvel
