#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace korvel {

// Who is signed in: the organisation the login acts for and its access
// level (0 executing organisation, 5 distributor, 8 reviewer, 10 full).
class TOrg {
  public:
    int id = 0;
    QString name;
    QString scode;
    QString inn;
    QString ogrn;
    quint8 lvl = 0;
};

// The access levels the program gives rights to; a login of any other level has
// neither pages nor rights in the database, and is refused at sign-in.
inline bool IsLevelInUse(int lvl) {
    return lvl == 0 || lvl == 5 || lvl == 8 || lvl == 10;
}

// Set once by a successful login and kept until the program ends.
inline std::unique_ptr<const TOrg> curOrg;

// Months before an end date at which lists start to warn (k_vars 'AlertPeriod').
inline quint8 alertPeriod = 0;

}  // namespace korvel
