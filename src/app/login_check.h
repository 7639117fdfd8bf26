#pragma once

#include "records/org.h"

#include <QString>
#include <memory>

namespace korvel {

class Tdm;

// One login attempt, without the window: what the dialog does next.
struct LoginOutcome {
    enum class Kind { NoMatch, NotAuthorised, VersionMismatch, Accepted };
    Kind kind = Kind::NoMatch;
    std::unique_ptr<TOrg> org;  // set when Accepted
};

inline const QString kNotAuthorisedText = u"Организация не авторизована в программе"_qs;
inline const QString kVersionMismatchText =
    u"Несовпадение версий. Необходимо обновление программы."_qs;

// The first 7 characters of k_vars 'AppVer': the program version the database accepts.
QString RequiredAppVersion(Tdm& dm);

// login and password exactly as the fields hold them (upper case, untrimmed).
// Database and conversion errors propagate to the action's catch point.
LoginOutcome attemptLogin(Tdm& dm, const QString& login, const QString& password,
                          const QString& appVersion);

}  // namespace korvel
