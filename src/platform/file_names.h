#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

class QFile;

namespace korvel {

// File names as the system holds them. A POSIX name is bytes, and a name that is not UTF-8
// (one written in windows-1251 on a shared folder) has no QString of Qt's own: Qt's
// directory listing leaves such an entry out. Here every byte that is not part of a UTF-8
// character is held as the lone surrogate U+DC80 + (byte - 0x80), so that the name goes
// back to the very same bytes, and whatever shows it can write the byte out (SafeText
// writes \xHH). Windows names are UTF-16 and pass as they are.
QString NameFromNative(QByteArrayView bytes);
QByteArray NativeName(const QString& path);
// The name holds bytes that are not UTF-8 (always false on Windows).
bool HoldsRawBytes(QStringView name);

// The entries of `folder` in the order the file system lists them, hidden ones included,
// without "." and ".."; `each` is called with every name until it returns false. False when
// the folder cannot be read or `each` stopped.
bool ForEachEntry(const QString& folder, const std::function<bool(const QString& name)>& each);
// The path with every link and "." or ".." resolved; empty when it does not exist.
QString CanonicalPath(const QString& path);

struct FileFacts {
    bool exists = false;
    bool isFile = false;  // a regular file
    bool isDir = false;
    bool isSymLink = false;  // only when asked not to follow links
    qint64 size = -1;
};
// What the file system says of `path`, following links or not.
FileFacts StatFile(const QString& path, bool followLinks = true);

// Opens `path` for reading into `file`; on failure `error` says why (Russian words first).
bool OpenForReading(QFile& file, const QString& path, QString& error);

}  // namespace korvel
