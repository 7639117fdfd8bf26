/*
 * Reads a program file's version text, from its version resource on Windows and from a build-time
 * constant elsewhere, and cuts the running program's own to seven characters. On Windows each
 * lookup depends on the one before: block size, block, translation pair, then the string stored
 * under that pair.
 */
#include "platform/version.h"

#include <QCoreApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <vector>
#endif

namespace korvel {

#if defined(Q_OS_WIN)

QString ReadFileVersion(const QString& path) {
    const auto* file = reinterpret_cast<LPCWSTR>(path.utf16());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(file, 0, size, data.data()))
        return {};
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<LPVOID*>(&translations), &length) ||
        length < sizeof(Translation))
        return {};
    // Language 0x0419 with code page 0x04B0 gives \StringFileInfo\041904B0\FileVersion.
    // Upper-casing is meant for the hex digits but hits the whole key, so the two names are put
    // back afterwards.
    const QString key = u"\\StringFileInfo\\%1%2\\FileVersion"_qs
                            .arg(translations[0].language, 4, 16, QLatin1Char('0'))
                            .arg(translations[0].codePage, 4, 16, QLatin1Char('0'))
                            .toUpper()
                            .replace(u"\\STRINGFILEINFO\\"_qs, u"\\StringFileInfo\\"_qs)
                            .replace(u"\\FILEVERSION"_qs, u"\\FileVersion"_qs);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(data.data(), reinterpret_cast<LPCWSTR>(key.utf16()),
                        reinterpret_cast<LPVOID*>(&text), &length) ||
        length == 0)
        return {};
    // The length counts the terminating null, which is dropped here. The text is copied because
    // the pointer leads into the local buffer.
    return QString::fromWCharArray(text, int(length) - 1);
}

#else

QString ReadFileVersion(const QString&) {
    return QStringLiteral(KORVEL_VERSION_TEXT);
}

#endif

QString programVersion() {
    return ReadFileVersion(QCoreApplication::applicationFilePath()).left(7);
}

}  // namespace korvel
