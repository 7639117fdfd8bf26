#include "reports/bureau_files.h"

#include "data/errors.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace korvel {

QString BureauFileName(const BureauDocument& document, const BureauWriter& writer) {
    static const QRegularExpression unsafe(uR"([\\/:*?"<>|\s\x00-\x1f]+)"_qs);
    QString number = document.number;
    number.replace(unsafe, u"_"_qs);
    return u"ИПРА_%1_%2.%3"_qs.arg(number).arg(document.prgId).arg(writer.suffix());
}

QStringList WriteBureauFiles(const std::vector<BureauDocument>& documents,
                             const BureauWriter& writer, const QString& dir) {
    if (!QDir().mkpath(dir))
        throw Error(u"Не удалось создать папку %1"_qs.arg(QDir::toNativeSeparators(dir)));
    QStringList written;
    for (const BureauDocument& d : documents) {
        const QString path = QDir(dir).filePath(BureauFileName(d, writer));
        QSaveFile file(path);  // a temporary file beside it, renamed on commit
        if (!file.open(QIODevice::WriteOnly))
            throw Error(u"Файл не записать: %1: %2"_qs.arg(QDir::toNativeSeparators(path),
                                                           file.errorString()));
        writer.write(d, file);
        if (!file.commit())
            throw Error(u"Файл не записать: %1: %2"_qs.arg(QDir::toNativeSeparators(path),
                                                           file.errorString()));
        written << path;
    }
    return written;
}

}  // namespace korvel
