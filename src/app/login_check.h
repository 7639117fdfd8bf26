#pragma once

#include "records/org.h"

#include <QString>
#include <memory>

namespace korvel {

class Tdm;

// One login attempt, without the window: what the dialog does next.
struct LoginOutcome {
    enum class Kind {
        NoMatch,
        NotAuthorised,
        VersionMismatch,
        NotHashed,
        OldHash,
        LevelNotInUse,
        Locked,
        RolePasswordChanged,
        Accepted
    };
    Kind kind = Kind::NoMatch;
    std::unique_ptr<TOrg> org;  // set when Accepted
    int level = 0;              // the login's level, when LevelNotInUse
};

inline const QString kNotAuthorisedText = u"Организация не авторизована в программе"_qs;
inline const QString kVersionMismatchText =
    u"Несовпадение версий. Необходимо обновление программы."_qs;
// A login whose stored password is clear text: nothing compares it.
inline const QString kNotHashedText =
    u"Пароль этого логина хранится в базе данных открытым текстом, и вход по нему закрыт. "
    "Администратору: выполните korvel admin migrate-passwords"_qs;
// A login whose stored password is a hash the server cannot check (earlier versions).
inline const QString kOldHashText =
    u"Пароль этого логина записан прежней версией программы, и вход по нему закрыт. "
    "Администратору: задайте его заново, korvel admin set-password %1"_qs;

// A login of a level the program gives no rights to (IsLevelInUse): it would see
// pages whose every statement the database refuses.
inline const QString kLevelNotInUseText =
    u"У логина %1 уровень доступа %2, которому программа не даёт прав, и вход по нему закрыт. "
    "Администратору: задайте логину уровень 0, 5, 8 или 10 (таблица k_login, столбец lvl)"_qs;
// Too many failed attempts of this login name: refused, whatever the password, for a while.
inline const QString kLockedText =
    u"Вход логина %1 временно закрыт после нескольких неудачных попыток. Повторите "
    "через 15 минут; администратор может открыть его сразу: korvel admin unlock %1"_qs;
// Database mode: the login's role has a password other than the one korvel keeps for it
// (a desk changed its own role's password).
inline const QString kRolePasswordChangedText =
    u"Пароль роли логина %1 на сервере изменён в обход программы и не совпадает с паролем "
    "логина. Вход закрыт. Администратору: задайте пароль заново, korvel admin "
    "set-password %1"_qs;

// The first 7 characters of k_vars 'AppVer': the program version the database accepts.
QString RequiredAppVersion(Tdm& dm);

// login and password exactly as the fields hold them (upper case, untrimmed). In shared
// mode the server checks a proof derived from the password and ties this server session
// to the login; in database mode the connection opens as the login itself, and a refused
// account or password is NoMatch. Database and conversion errors propagate to the
// action's catch point.
LoginOutcome attemptLogin(Tdm& dm, const QString& login, const QString& password,
                          const QString& appVersion);

// The refusal text of an outcome that is neither NoMatch nor Accepted.
QString refusalText(const LoginOutcome& outcome, const QString& login);

}  // namespace korvel
