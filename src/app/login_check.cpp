#include "app/login_check.h"

#include "app/password_hash.h"
#include "data/dm.h"

namespace korvel {

QString RequiredAppVersion(Tdm& dm) {
    Query& q = dm.adoqTmp;
    q.clearSql();
    q.addSql(u"select * from k_vars where name='AppVer'"_qs);
    CloseOnExit closer(q);
    q.open();
    q.first();
    return q.field(u"val"_qs).asString().left(7);
}

LoginOutcome attemptLogin(Tdm& dm, const QString& login, const QString& password,
                          const QString& appVersion) {
    Query& q = dm.adoqLogin;
    CloseOnExit closer(q);
    q.close();
    q.setText(u"login"_qs, login);
    q.open();

    // The rows of the login come in the server's order; the first whose
    // hash verifies the typed password decides.
    bool matched = false;
    for (q.first(); !q.eof(); q.next()) {
        const Field passw = q.field(u"passw"_qs);
        if (!passw.isNull() && verifyPassword(passw.asString(), password)) {
            matched = true;
            break;
        }
    }
    LoginOutcome out;
    if (!matched)
        return out;
    if (q.field(u"mo_id"_qs).isNull()) {
        out.kind = LoginOutcome::Kind::NotAuthorised;
        return out;
    }
    if (RequiredAppVersion(dm) != appVersion) {
        out.kind = LoginOutcome::Kind::VersionMismatch;
        return out;
    }
    auto org = std::make_unique<TOrg>();
    org->id = q.field(u"mo_id"_qs).asInteger();
    org->name = q.field(u"name"_qs).asString();
    org->scode = q.field(u"scode"_qs).asString();
    org->inn = q.field(u"inn"_qs).asString();
    org->ogrn = q.field(u"ogrn"_qs).asString();
    org->lvl = quint8(q.field(u"lvl"_qs).asInteger());
    out.kind = LoginOutcome::Kind::Accepted;
    out.org = std::move(org);
    return out;
}

}  // namespace korvel
