/*
 * Words operating system errors for the user, with the system's own text in brackets. An errno
 * value is looked up in wordsFor; a ready text without a code gets the general wording instead.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace korvel {
namespace {

QString wordsFor(int code) {
    switch (code) {
        case EACCES:
        case EPERM:
            return u"нет прав доступа"_qs;
        case ENOENT:
            return u"файла или папки нет"_qs;
        case EISDIR:
            return u"это папка"_qs;
        case ENOTDIR:
            return u"часть пути не папка"_qs;
        case EIO:
            return u"ошибка ввода-вывода (диск или сетевая папка)"_qs;
        case ENOSPC:
            return u"на диске нет места"_qs;
        case EROFS:
            return u"файловая система только для чтения"_qs;
        case EMFILE:
        case ENFILE:
            return u"открыто слишком много файлов"_qs;
        case ENAMETOOLONG:
            return u"слишком длинное имя"_qs;
        case ELOOP:
            return u"ссылка ведёт сама на себя или слишком много ссылок"_qs;
        case EBUSY:
            return u"файл занят"_qs;
        // Codes not listed still keep their meaning for the user, because SystemErrorText adds the
        // strerror text after these general words.
        default:
            return u"ошибка операционной системы"_qs;
    }
}

}  // namespace

QString SystemErrorText(int code) {
    // strerror answers in the locale's encoding, hence fromLocal8Bit. Both arguments go into one
    // arg() call, so a percent sign in the system's text is not taken for a place to fill.
    return u"%1 (сообщение системы: %2)"_qs.arg(wordsFor(code),
                                                QString::fromLocal8Bit(std::strerror(code)));
}

QString SystemErrorText(const QString& systemText) {
    return u"ошибка операционной системы (сообщение системы: %1)"_qs.arg(systemText);
}

}  // namespace korvel
