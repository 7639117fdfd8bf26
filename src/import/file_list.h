#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace korvel {

// The paths of a run's files in their order, kept compactly: each folder once, the names
// one after the other in one text, and where each name ends. A folder of many thousands of
// files costs a few bytes a file more than its names, where a list of strings costs a
// string and its allocation each. Copies share the text; a list being read may be read
// from any thread.
class FileList {
  public:
    FileList() = default;
    FileList(const QStringList& paths);  // NOLINT: a list of paths is a file list
    FileList(std::initializer_list<QString> paths);

    // `folder` ends in a separator; the path is folder + name.
    void append(const QString& folder, const QString& name);
    void append(const QString& path);
    // Gives back what growing left unused: the list is complete.
    void squeeze();

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.isEmpty(); }
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    QStringList toStringList() const;

    friend bool operator==(const FileList& a, const FileList& b) {
        return a.toStringList() == b.toStringList();
    }

  private:
    struct Folder {
        qsizetype first;  // the first file in it; it holds those up to the next one's first
        QString path;
    };
    QList<Folder> folders_;
    QString names_;
    QList<quint32> ends_;  // where each name ends in names_
};

}  // namespace korvel
