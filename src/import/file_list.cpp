/*
 * Splits each path into folder and name on the way in and joins them again in at(), with files
 * appended in a row from one folder sharing its entry.
 */
#include "import/file_list.h"

#include <algorithm>

namespace korvel {

FileList::FileList(const QStringList& paths) {
    for (const QString& path : paths)
        append(path);
    squeeze();
}

FileList::FileList(std::initializer_list<QString> paths) {
    for (const QString& path : paths)
        append(path);
    squeeze();
}

void FileList::append(const QString& folder, const QString& name) {
    // Only the last folder is compared, so coming back to an earlier one adds a second entry.
    if (folders_.isEmpty() || folders_.constLast().path != folder)
        folders_.append({size(), folder});
    names_ += name;
    ends_.append(quint32(names_.size()));
}

void FileList::append(const QString& path) {
    // Without a separator both searches give -1, so cut is 0 and the folder is empty.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    append(path.left(cut), path.mid(cut));
}

void FileList::squeeze() {
    folders_.squeeze();
    names_.squeeze();
    ends_.squeeze();
}

QString FileList::at(qsizetype i) const {
    // Finds the first folder that starts after i; the one before it holds the file. With firsts 0
    // and 3, i = 2 finds the second entry and steps back to the first. i must be below size().
    const auto after =
        std::upper_bound(folders_.cbegin(), folders_.cend(), i,
                         [](qsizetype index, const Folder& f) { return index < f.first; });
    const qsizetype start = i == 0 ? 0 : qsizetype(ends_[i - 1]);
    QString path;
    path.reserve(std::prev(after)->path.size() + qsizetype(ends_[i]) - start);
    path += std::prev(after)->path;
    path += QStringView(names_).sliced(start, qsizetype(ends_[i]) - start);
    return path;
}

QStringList FileList::toStringList() const {
    QStringList paths;
    paths.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        paths.append(at(i));
    return paths;
}

}  // namespace korvel
