#include "reports/bureau_files.h"

#include "data/errors.h"
#include "reports/batch_pipe.h"
#include "reports/report_export.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <optional>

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

BureauWritten WriteBureauDocuments(Connection& connection, const BureauSelection& selection,
                                   const QString& word, const QString& dir) {
    BureauWritten written;
    // Left in this order on a failure: the pipe's thread stopped, then the writer's file
    // closed, then the temporary file removed.
    std::optional<QTemporaryFile> temporary;
    const std::unique_ptr<BureauWriter> each = BureauWriterOfWord(word);
    const std::unique_ptr<BureauBatchWriter> batch = BureauBatchWriterOfWord(word);
    if (!each && !batch)
        throw Error(u"Нет формата сведений для бюро «%1»"_qs.arg(word));
    std::optional<BatchPipe> pipe;
    QString path;
    written.documents =
        ReadBureauDocuments(connection, selection, [&](std::vector<BureauDocument>& documents) {
            for (const BureauDocument& d : documents)
                written.versions.emplace_back(d.prgId, d.version);
            if (each) {
                written.files += WriteBureauFiles(documents, *each, dir);
                return;
            }
            if (!temporary) {
                // The register is begun with its first batch: nothing ready, no file.
                makeDir(dir);
                path = QDir(dir).filePath(batch->baseName(selection) + u"."_qs + batch->suffix());
                // Made (owner only) and closed; the writer writes it by its name.
                temporary.emplace(QFileInfo(path).absolutePath() + u"/.bureau.XXXXXX"_qs);
                if (!temporary->open())
                    throw Error(CannotWriteText(path, temporary->errorString()));
                temporary->close();
                batch->begin(temporary->fileName(), selection);
                pipe.emplace(*batch);
            }
            pipe->push(std::move(documents));
        });
    if (written.documents == 0)
        throw Error(u"Нет ИПРА, готовых к отправке в бюро, выданных с %1 по %2"_qs.arg(
            selection.from.toString(u"dd.MM.yyyy"_qs), selection.to.toString(u"dd.MM.yyyy"_qs)));
    if (temporary) {
        pipe->finish();
        batch->finish();
        renameInto(*temporary, path);
        written.files << path;
    }
    return written;
}

}  // namespace korvel
