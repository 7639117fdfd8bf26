/*
 * Turns file names into the system's form and back, and lists, resolves, examines and opens files
 * by such names. On Windows the work is left to Qt. Elsewhere a path goes through NativeName
 * before it reaches a system call, and what readdir and realpath give back goes through
 * NameFromNative, so a name found by listing can be opened again even when its bytes are not
 * UTF-8. Both directions must agree on one mapping, which kRawByteBase and isRawByte define.
 */
#include "platform/file_names.h"

#include "platform/system_error.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <memory>
#endif

namespace korvel {

#ifdef Q_OS_WIN

QString NameFromNative(QByteArrayView bytes) {
    return QString::fromUtf8(bytes);
}

QByteArray NativeName(const QString& path) {
    return QFile::encodeName(path);
}

bool HoldsRawBytes(QStringView) {
    return false;
}

bool ForEachEntry(const QString& folder, const std::function<bool(const QString&)>& each) {
    // QDirIterator simply yields nothing for a folder that is missing, so this check is what tells
    // that case from an empty folder.
    if (!QFileInfo(folder).isDir())
        return false;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (!each(entries.fileName()))
            return false;
    }
    return true;
}

QString CanonicalPath(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

FileFacts StatFile(const QString& path, bool followLinks) {
    const QFileInfo info(path);
    FileFacts facts;
    facts.isSymLink = !followLinks && info.isSymLink();
    // QFileInfo::exists() looks at a link's target, so a link that points nowhere counts as
    // existing through isSymLink alone.
    facts.exists = info.exists() || facts.isSymLink;
    facts.isFile = info.isFile() && !facts.isSymLink;
    facts.isDir = info.isDir() && !facts.isSymLink;
    facts.size = facts.isFile ? info.size() : -1;
    return facts;
}

bool OpenForReading(QFile& file, const QString& path, QString& error) {
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    error = SystemErrorText(file.errorString());
    return false;
}

#else

namespace {

// Byte 0xE9 becomes U+DCE9. Bytes 0x80 to 0xFF land on U+DC80 to U+DCFF, lone low surrogates that
// decoding valid UTF-8 never yields, so they cannot be mistaken for real text.
constexpr char16_t kRawByteBase = 0xDC00;  // byte b >= 0x80 is held as U+DC00 + b

// A low surrogate that follows a high one is half of a real character: U+1F480 is held as D83D
// DC80, and its second half must not be taken for byte 0x80.
bool isRawByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the UTF-8 character at `p` (1 to 4), or 0 when the bytes there are none:
// a stray continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF.
int utf8Length(const unsigned char* p, qsizetype left) {
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2, code = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, code = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, code = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads p[1] to p[length - 1].
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    // `least` is the smallest code that needs this length. The bytes C0 AF give 0x2F, below 0x80,
    // and are refused as overlong; accepting them would lose the original bytes, since 0x2F is
    // written back as one byte.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

QString NameFromNative(QByteArrayView bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Length(p + i, bytes.size() - i);
        if (length == 0) {
            // One byte is taken and decoding tries again at the next, so a bad lead byte does not
            // swallow what follows: E9 41 becomes U+DCE9 and then "A".
            name += QChar(char16_t(kRawByteBase + p[i]));
            ++i;
        } else {
            name += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        }
    }
    return name;
}

bool HoldsRawBytes(QStringView name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isRawByte(name, i))
            return true;
    }
    return false;
}

QByteArray NativeName(const QString& path) {
    if (!HoldsRawBytes(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    bytes.reserve(path.size() * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isRawByte(path, i)) {
            // The text since the last raw byte is converted in one piece, which keeps surrogate
            // pairs whole. For "a", U+DCE9, "b" this adds "a", the next line adds byte E9, and "b"
            // follows after the loop.
            bytes += QStringView(path).sliced(start, i - start).toUtf8();
            bytes += char(path[i].unicode() - kRawByteBase);
            start = i + 1;
        }
    }
    bytes += QStringView(path).sliced(start).toUtf8();
    return bytes;
}

bool ForEachEntry(const QString& folder, const std::function<bool(const QString&)>& each) {
    // The handle is closed on each way out, also when `each` stops the listing early.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(NativeName(folder).constData()));
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!each(NameFromNative(name)))
            return false;
    }
    return true;
}

QString CanonicalPath(const QString& path) {
    char* resolved = ::realpath(NativeName(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString canonical = NameFromNative(QByteArrayView(resolved));
    // realpath allocated the buffer because it was given a null one, so it is freed here, once the
    // name has been converted.
    std::free(resolved);
    return canonical;
}

// A link that points nowhere does not exist when links are followed, but does when they are not.
// When stat or lstat fails, the defaults are returned: nothing exists and the size is -1.
FileFacts StatFile(const QString& path, bool followLinks) {
    const QByteArray native = NativeName(path);
    struct stat info {};
    FileFacts facts;
    if ((followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
        return facts;
    facts.exists = true;
    facts.isFile = S_ISREG(info.st_mode);
    facts.isDir = S_ISDIR(info.st_mode);
    facts.isSymLink = S_ISLNK(info.st_mode);
    facts.size = facts.isFile ? qint64(info.st_size) : -1;
    return facts;
}

bool OpenForReading(QFile& file, const QString& path, QString& error) {
    // The file is opened by its native bytes and the descriptor handed to QFile, so a name that is
    // not UTF-8 opens too.
    const int fd = ::open(NativeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    struct stat info {};
    // open() succeeds on a folder when asked only to read, so folders are turned away here with
    // the system's own error for them.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = SystemErrorText(EISDIR);
        return false;
    }
    // On success QFile owns the descriptor and closes it; on failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = SystemErrorText(file.errorString());
        return false;
    }
    return true;
}

#endif

}  // namespace korvel
