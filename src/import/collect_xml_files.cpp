#include "import/collect_xml_files.h"

#include "import/run_texts.h"
#include "import/safe_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace korvel {
namespace {

class XmlFileSearch {
  public:
    XmlFileSearch(FileList& files, RunReport& report) : files_(files), report_(report) {}

    // False when a stop was asked for.
    bool search(const QString& folder) {
        // A folder reached again (a link named "….xml" pointing up) is not searched twice:
        // it would never end.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (visited_.contains(canonical)) {
            return true;
        }
        visited_.insert(canonical);
        QString prefix = QDir::toNativeSeparators(folder);
        if (!prefix.endsWith(QDir::separator())) {
            prefix += QDir::separator();
        }
        // Entries as the file system lists them, unsorted; an iterator rather than
        // QDir::entryList, which would hold a file information record per entry of a
        // folder of thousands while the search goes.
        QDirIterator entries(folder,
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            entries.next();
            const QString name = entries.fileName();
            if (name.endsWith(u".xml"_qs, Qt::CaseSensitive)) {
                const QString path = prefix + name;
                if (entries.fileInfo().isDir() && !search(path)) {
                    return false;
                }
                files_.append(prefix, name);
                report_.log(SafeText(path));
            }
            report_.breathe();
            if (report_.stopRequested()) {
                return false;
            }
        }
        return true;
    }

  private:
    FileList& files_;
    RunReport& report_;
    QSet<QString> visited_;  // canonical paths of the folders searched
};

}  // namespace

void CollectXmlFiles(const QString& folder, FileList& files, RunReport& report) {
    XmlFileSearch(files, report).search(folder);
}

FileList XmlFileList(const QString& folder, RunReport& report) {
    FileList files;
    CollectXmlFiles(folder, files, report);
    files.squeeze();
    if (files.isEmpty() && !report.stopRequested()) {
        report.message(NoXmlFilesMessage());
    }
    return files;
}

}  // namespace korvel
