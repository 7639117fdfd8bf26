/*
 * Applies a list of key changes to an INI file by editing a temporary copy and writing the result
 * back through QSaveFile. Each step that fails throws through fail, and the real file is replaced
 * only by the final commit.
 */
#include "data/settings_file.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

namespace korvel {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw SettingsError(
        u"Файл настроек не записан: %1 (%2)"_qs.arg(QDir::toNativeSeparators(path), why));
}

}  // namespace

void saveSettings(const QString& path, const SettingsChanges& changes) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            fail(path, u"нельзя создать папку %1"_qs.arg(QDir::toNativeSeparators(folder)));
        // Entering a folder needs the execute right on Unix. A folder that already existed keeps
        // its permissions.
        QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
    }

    // QSettings writes the text into a private copy beside the file; the copy then
    // replaces the file in one step.
    QTemporaryFile work(folder + u"/.korvel-settings-XXXXXX"_qs);
    if (!work.open())
        fail(path, work.errorString());
    if (info.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            fail(path, old.errorString());
        if (work.write(old.readAll()) < 0)
            fail(path, work.errorString());
    }
    // Closing flushes the text, so that QSettings can read it by name; the file itself stays until
    // work is destroyed.
    work.close();
    {
        QSettings settings(work.fileName(), QSettings::IniFormat);
        // Stops before a file that could not be parsed is rewritten.
        if (settings.status() != QSettings::NoError)
            fail(path, u"файл настроек не читается"_qs);
        // Applied in order, so the last entry for a key wins. Removing "a" also removes "a/b".
        for (const auto& [key, value] : changes) {
            if (value.isNull())
                settings.remove(key);
            else
                settings.setValue(key, value);
        }
        // Writes now, so that the status below covers the writing too.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            fail(path, u"ошибка записи"_qs);
    }
    // QSettings replaced the copy by a file of its own: read it by name.
    QFile written(work.fileName());
    if (!written.open(QIODevice::ReadOnly))
        fail(path, written.errorString());
    const QByteArray text = written.readAll();
    written.close();

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fail(path, out.errorString());
    // Permissions are narrowed before any text is written; a short write counts as a failure.
    if (!out.setPermissions(kOwnerOnly) || out.write(text) != text.size())
        fail(path, out.errorString());
    if (!out.commit())
        fail(path, out.errorString());
}

}  // namespace korvel
