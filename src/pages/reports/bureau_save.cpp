/*
 * Saves the bureau documents into a folder the user picks. A word from the choices list comes back
 * into SaveBureauFiles, which selects the connection, has WriteBureauDocuments do the writing and
 * words its message by the kind of output.
 */
#include "pages/reports/bureau_save.h"

#include "data/dm.h"
#include "platform/dialogs.h"
#include "reports/bureau_files.h"
#include "reports/bureau_writer.h"

#include <QApplication>
#include <QDir>

namespace korvel {

const QList<BureauSaveChoice>& BureauSaveChoices() {
    static const QList<BureauSaveChoice> choices{
        {u"xlsx"_qs, u"Реестр XLSX…"_qs},
        {u"pdf"_qs, u"Файлы PDF по каждой ИПРА…"_qs},
        {u"xml"_qs, u"Файлы XML по каждой ИПРА…"_qs},
    };
    return choices;
}

QStringList SaveBureauFiles(QWidget* parent, const BureauSelection& s, const QString& word) {
    const QString dir = Dialogs::chooseFolder(parent, u"Папка для сведений в бюро"_qs);
    if (dir.isEmpty())
        return {};
    const ReadRoute::Choice from = dm->reads.choose();
    if (!from.notice.isEmpty())
        Dialogs::warn(parent, from.notice);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BureauWritten written;
    // The override cursor belongs to the whole application, so a throw must undo it too before the
    // error travels on to the caller.
    try {
        written = WriteBureauDocuments(from.connection, s, word, dir);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A batch writer is reported by its first file and the number of documents; other formats by
    // the folder and the number of files.
    if (BureauBatchWriterOfWord(word))
        Dialogs::inform(parent, u"Реестр для бюро записан: %1\nИПРА: %2"_qs
                                    .arg(QDir::toNativeSeparators(written.files.value(0)))
                                    .arg(written.documents));
    else
        Dialogs::inform(parent, u"Сведения для бюро записаны в папку %1\nФайлов: %2"_qs
                                    .arg(QDir::toNativeSeparators(dir))
                                    .arg(written.files.size()));
    return written.files;
}

}  // namespace korvel
