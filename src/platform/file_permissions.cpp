/*
 * Tests the group and other read bits that stat() reports, following links to their target; any
 * stat() failure gives false.
 */
#include "platform/file_permissions.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace korvel {

bool readableByOthers(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
}

}  // namespace korvel
