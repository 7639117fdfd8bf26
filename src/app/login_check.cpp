#include "app/login_check.h"

#include "data/dm.h"
#include "data/errors.h"
#include "data/password_secret.h"
#include "data/sign_in_exchange.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace korvel {

QString RequiredAppVersion(Tdm& dm) {
    Query& q = dm.adoqTmp;
    q.clearSql();
    q.addSql(u"select * from k_vars where name='AppVer'"_qs);
    CloseOnExit closer(q);
    q.open();
    q.first();
    // attemptLogin() compares this for equality, so an application version longer than 7
    // characters can never match.
    return q.field(u"val"_qs).asString().left(7);
}

namespace {

// The ClientKey of the typed password under the salt the server names (shared mode).
QByteArray clientKeyFor(const QString& password, const QByteArray& salt, int iterations) {
    if (iterations < 1 || iterations > 1000000)
        throw DbError(u"Сервер назвал недопустимое число итераций пароля: %1"_qs.arg(iterations));
    return passwordProof(password, salt, iterations);
}

// The ClientKey stays in memory, not the password: after the server dropped and the
// program reopened the connection, the new server session answers a fresh nonce with it.
struct KeptKey {
    QByteArray salt;
    int iterations = 0;
    QByteArray clientKey;
};

void signInAgainOnReopen(Connection& c, const QString& login, const KeptKey& kept) {
    c.setAfterOpen([login, kept](Connection& opened) {
        const SignInReply reply =
            signInShared(opened.database(), login, [&](const QByteArray& salt, int iterations) {
                return salt == kept.salt && iterations == kept.iterations ? kept.clientKey
                                                                          : QByteArray();
            });
        if (reply.error.isValid())
            opened.fail(reply.error);
        if (reply.outcome != u"accepted")
            throw DbError(
                u"Вход логина %1 больше не действует: перезапустите программу"_qs.arg(login));
    });
}

// Database mode: the server let the role in with the typed password; the login's own
// secret must take the same password. PostgreSQL lets a role change its own password, so a
// desk may have made the two differ, and korvel's administration (and shared mode) would
// then no longer speak for that role.
QString rolePasswordCheck(Connection& c, const QString& login, const QString& password) {
    const SignInReply reply =
        signInShared(c.database(), login, [&](const QByteArray& salt, int iterations) {
            return clientKeyFor(password, salt, iterations);
        });
    if (reply.error.isValid())
        c.fail(reply.error);
    if (reply.outcome == u"no-match")
        return u"role-password"_qs;
    return reply.outcome;
}

}  // namespace

LoginOutcome attemptLogin(Tdm& dm, const QString& login, const QString& password,
                          const QString& appVersion) {
    Connection& c = dm.conPg;
    QString outcome;
    int moId = 0, lvl = -1;
    QString name, scode, inn, ogrn;
    KeptKey kept;
    if (c.settings().auth == SignInMode::Database) {
        c.setCredentials(login, password);
        try {
            c.open();
        } catch (const AuthenticationError&) {
            return {};
        }
        Query& q = dm.adoqSignedIn;
        CloseOnExit closer(q);
        q.close();
        q.open();
        q.first();
        outcome = q.field(u"outcome"_qs).asString();
        // (A password the driver took from a password file is not the program's to check.)
        if (outcome == u"accepted" && !password.isEmpty())
            outcome = rolePasswordCheck(c, login, password);
        if (outcome == u"accepted") {
            moId = q.field(u"mo_id"_qs).asInteger();
            lvl = q.field(u"lvl"_qs).asInteger();
            name = q.field(u"name"_qs).asString();
            scode = q.field(u"scode"_qs).asString();
            inn = q.field(u"inn"_qs).asString();
            ogrn = q.field(u"ogrn"_qs).asString();
        }
    } else {
        c.setAfterOpen({});
        c.ensureOpen();
        const SignInReply reply =
            signInShared(c.database(), login, [&](const QByteArray& salt, int iterations) {
                kept = {salt, iterations, clientKeyFor(password, salt, iterations)};
                return kept.clientKey;
            });
        if (reply.error.isValid())
            c.fail(reply.error);
        outcome = reply.outcome;
        moId = reply.moId;
        lvl = reply.lvl;
        name = reply.name;
        scode = reply.scode;
        inn = reply.inn;
        ogrn = reply.ogrn;
    }

    LoginOutcome out;
    if (outcome == u"not-authorised")
        out.kind = LoginOutcome::Kind::NotAuthorised;
    else if (outcome == u"not-hashed")
        out.kind = LoginOutcome::Kind::NotHashed;
    else if (outcome == u"old-hash")
        out.kind = LoginOutcome::Kind::OldHash;
    else if (outcome == u"locked")
        out.kind = LoginOutcome::Kind::Locked;
    else if (outcome == u"role-password")
        out.kind = LoginOutcome::Kind::RolePasswordChanged;
    if (outcome != u"accepted")
        return out;
    if (!IsLevelInUse(lvl)) {
        out.kind = LoginOutcome::Kind::LevelNotInUse;
        out.level = lvl;
        return out;
    }
    // A pooler that hands this server session to other clients between transactions
    // would hand them this sign-in too.
    if (const QString problem =
            pooledConnectionProblem(c.database(), c.settings().auth == SignInMode::Shared);
        !problem.isEmpty()) {
        QSqlQuery off(c.database());
        off.exec(u"select korvel_sign_out()"_qs);
        c.database().close();
        throw DbError(problem);
    }
    if (c.settings().auth == SignInMode::Shared)
        signInAgainOnReopen(c, login, kept);
    if (RequiredAppVersion(dm) != appVersion) {
        out.kind = LoginOutcome::Kind::VersionMismatch;
        return out;
    }
    auto org = std::make_unique<TOrg>();
    org->id = moId;
    org->name = name;
    org->scode = scode;
    org->inn = inn;
    org->ogrn = ogrn;
    org->lvl = quint8(lvl);
    out.kind = LoginOutcome::Kind::Accepted;
    out.org = std::move(org);
    return out;
}

QString refusalText(const LoginOutcome& outcome, const QString& login) {
    switch (outcome.kind) {
        case LoginOutcome::Kind::NotAuthorised:
            return kNotAuthorisedText;
        case LoginOutcome::Kind::VersionMismatch:
            return kVersionMismatchText;
        case LoginOutcome::Kind::NotHashed:
            return kNotHashedText;
        case LoginOutcome::Kind::OldHash:
            return kOldHashText.arg(login);
        case LoginOutcome::Kind::LevelNotInUse:
            return kLevelNotInUseText.arg(login).arg(outcome.level);
        case LoginOutcome::Kind::Locked:
            return kLockedText.arg(login);
        case LoginOutcome::Kind::RolePasswordChanged:
            return kRolePasswordChangedText.arg(login);
        case LoginOutcome::Kind::NoMatch:
        case LoginOutcome::Kind::Accepted:
            break;
    }
    return {};
}

}  // namespace korvel
