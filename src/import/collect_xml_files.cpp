#include "import/collect_xml_files.h"

#include "import/run_texts.h"
#include "import/safe_text.h"

#include "platform/file_names.h"

#include <QDir>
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
        const QString canonical = CanonicalPath(folder);
        if (visited_.contains(canonical)) {
            return true;
        }
        visited_.insert(canonical);
        QString prefix = QDir::toNativeSeparators(folder);
        if (!prefix.endsWith(QDir::separator())) {
            prefix += QDir::separator();
        }
        // Entries as the file system lists them, unsorted and by their bytes: a name that
        // is not UTF-8 is listed too, where Qt's own listing would leave it out unsaid.
        bool stopped = false;
        ForEachEntry(folder, [&](const QString& name) {
            if (name.endsWith(u".xml"_qs, Qt::CaseInsensitive)) {
                const QString path = prefix + name;
                if (StatFile(path).isDir && !search(path)) {
                    stopped = true;
                    return false;
                }
                files_.append(prefix, name);
                report_.log(SafeText(path));
            }
            report_.breathe();
            stopped = report_.stopRequested();
            return !stopped;
        });
        return !stopped;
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
