#pragma once

#include "data/connection_settings.h"

#include <QString>
#include <memory>
#include <vector>

namespace korvel {
class Tdm;
}
namespace korvel::test {
class TestDatabase;
}

namespace korvel::bench {

// Who a benchmark works as. A desk is a login of the seeded database (MO level 0 of
// organisation 2, DISTR level 5 of organisation 1, REVIEW level 8 of organisation 7),
// signed in through the shared account or as the login's own role, so that the database's
// row-level security holds it as it holds that desk. The superuser, whom the policies do not
// hold, is measured beside it as a reference only; the program is then told the level and
// organisation of the desk it stands for.
struct Desk {
    QString login;  // empty: the superuser
    QString password;
    SignInMode mode = SignInMode::Shared;
    int level = 5;  // the superuser's stand-in level and organisation
    int org = 1;

    bool isSuperuser() const { return login.isEmpty(); }
    QString label() const;
};

// The login in both sign-in modes, then the superuser standing for it.
std::vector<Desk> desksFor(const QString& login, const QString& password, int level, int org);

// A data module signed in as the desk the way the login dialog signs in (curOrg is the
// signed-in organisation afterwards). Throws when the sign-in is refused.
std::unique_ptr<Tdm> signedInModule(test::TestDatabase& db, const Desk& desk);

// Runs `sql` through psql as the desk: as the login's own role in database mode, through the
// shared account signed in first in shared mode, as the superuser for the reference.
// Its rows go unaligned to `outFile`. Throws when psql fails or the sign-in is refused.
void runPsqlAs(test::TestDatabase& db, const Desk& desk, const QString& sql, const QString& outFile,
               int timeoutMs = 300000);

}  // namespace korvel::bench
