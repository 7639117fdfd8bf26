#include "platform/file_move.h"

#include "platform/file_names.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace korvel {
namespace {

// The k-th candidate name in `folder` for the file called `name` (k from 1).
QString candidate(const QString& folder, const QString& name, int k) {
    if (k == 1)
        return QDir(folder).filePath(name);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot belongs to the stem, so ".profile" becomes ".profile-2". Only the last dot
    // splits the name: "a.tar.gz" becomes "a.tar-2.gz".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return QDir(folder).filePath(u"%1-%2%3"_qs.arg(stem).arg(k).arg(ext));
}

// Bounds the search: the last name tried ends in "-10000" before the extension, then the move is
// given up.
constexpr int kMostCandidates = 10000;

#ifdef Q_OS_WIN

// There is no OtherFileSystem here, since MOVEFILE_COPY_ALLOWED lets the system itself copy
// between volumes.
enum class Attempt { Done, Taken, Failed };

Attempt moveTo(const QString& from, const QString& to, QString& error) {
    // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced; a link is moved
    // as a link.
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return Attempt::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Attempt::Taken;
    error = SystemErrorText(u"ошибка Windows %1"_qs.arg(code));
    return Attempt::Failed;
}

#else

enum class Attempt { Done, Taken, Failed, OtherFileSystem };

QString systemText(int code) {
    return SystemErrorText(code);
}

Attempt moveTo(const QString& from, const QString& to, QString& error) {
    const QByteArray source = NativeName(from);
    const QByteArray target = NativeName(to);
    // rename() would replace a file of that name.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return Attempt::Done;
    if (errno == EEXIST)
        return Attempt::Taken;
    if (errno == EXDEV)
        return Attempt::OtherFileSystem;
    if (errno != EINVAL && errno != ENOSYS) {
        error = systemText(errno);
        return Attempt::Failed;
    }
#endif
    // Where the file system cannot: a hard link never replaces an existing name and links
    // a symbolic link itself; then the old name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) != 0) {
            const int code = errno;
            ::unlink(target.constData());
            error = systemText(code);
            return Attempt::Failed;
        }
        return Attempt::Done;
    }
    const int code = errno;
    if (code == EEXIST)
        return Attempt::Taken;
    if (code == EXDEV)
        return Attempt::OtherFileSystem;
    error = systemText(code);
    return Attempt::Failed;
}

// Copies the regular file `from` as the new file `to`, then removes `from`. Opening refuses
// links on both sides, and the copy is created anew, so nothing outside is written.
Attempt copyTo(const QString& from, const QString& to, QString& error) {
    const QByteArray source = NativeName(from);
    const QByteArray target = NativeName(to);
    const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        error = errno == ELOOP ? u"ссылку нельзя перенести на другую файловую систему"_qs
                               : systemText(errno);
        return Attempt::Failed;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        error = u"не обычный файл нельзя перенести на другую файловую систему"_qs;
        return Attempt::Failed;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           info.st_mode & 0777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        if (code == EEXIST)
            return Attempt::Taken;
        error = systemText(code);
        return Attempt::Failed;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || ::write(out, buffer, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    const int code = errno;
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok || ::unlink(source.constData()) != 0) {
        ::unlink(target.constData());
        error = systemText(code);
        return Attempt::Failed;
    }
    return Attempt::Done;
}

#endif

}  // namespace

FileMoved MoveFileInto(const QString& path, const QString& folder) {
    FileMoved result;
    const QFileInfo info(path);  // for its name only: the file system is asked below
    const FileFacts facts = StatFile(path, false);
    if (facts.isDir) {
        result.error = u"это папка"_qs;
        return result;
    }
    if (!facts.exists) {
        result.error = u"файла больше нет"_qs;
        return result;
    }
    bool otherFileSystem = false;
    for (int k = 1; k <= kMostCandidates; ++k) {
        const QString to = candidate(folder, info.fileName(), k);
        QString error;
#ifdef Q_OS_WIN
        const Attempt attempt = moveTo(path, to, error);
#else
        const Attempt attempt = otherFileSystem ? copyTo(path, to, error) : moveTo(path, to, error);
        if (attempt == Attempt::OtherFileSystem) {
            otherFileSystem = true;
            --k;  // the same name again, by copying
            continue;
        }
#endif
        if (attempt == Attempt::Done) {
            result.moved = true;
            result.path = to;
            return result;
        }
        if (attempt == Attempt::Failed) {
            result.error = error;
            return result;
        }
    }
    result.error = u"все имена заняты"_qs;
    return result;
}

}  // namespace korvel
