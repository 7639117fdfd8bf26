#include "app/login_check.h"

#include "data/dm.h"
#include "data/errors.h"
#include "data/password_secret.h"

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
    return q.field(u"val"_qs).asString().left(7);
}

namespace {

// The proof of the typed password under the login's salt (shared mode).
QByteArray proofFor(Tdm& dm, const QString& login, const QString& password) {
    Query& q = dm.adoqLoginSalt;
    CloseOnExit closer(q);
    q.close();
    q.setText(u"login"_qs, login);
    q.open();
    const QByteArray salt = QByteArray::fromBase64(q.field(u"salt"_qs).asString().toLatin1());
    const int iterations = q.field(u"iterations"_qs).asInteger();
    if (iterations < 1 || iterations > 1000000)
        throw DbError(u"Сервер назвал недопустимое число итераций пароля: %1"_qs.arg(iterations));
    return passwordProof(password, salt, iterations);
}

// After the server dropped and the program reopened the connection, the new server
// session signs in again as the same login.
void signInAgainOnReopen(Connection& c, const QString& login, const QByteArray& proof) {
    c.setAfterOpen([login, proof](Connection& opened) {
        QSqlQuery q(opened.database());
        q.prepare(u"select outcome from korvel_sign_in(?, ?)"_qs);
        q.addBindValue(login);
        q.addBindValue(QString::fromLatin1(proof.toBase64()));
        if (!q.exec() || !q.next())
            opened.fail(q.lastError());
        if (q.value(0).toString() != u"accepted")
            throw DbError(
                u"Вход логина %1 больше не действует: перезапустите программу"_qs.arg(login));
    });
}

}  // namespace

LoginOutcome attemptLogin(Tdm& dm, const QString& login, const QString& password,
                          const QString& appVersion) {
    Connection& c = dm.conPg;
    Query* result = nullptr;
    QByteArray proof;
    if (c.settings().auth == SignInMode::Database) {
        c.setCredentials(login, password);
        try {
            c.open();
        } catch (const AuthenticationError&) {
            return {};
        }
        result = &dm.adoqSignedIn;
    } else {
        c.setAfterOpen({});
        c.ensureOpen();
        proof = proofFor(dm, login, password);
        result = &dm.adoqLogin;
        result->setText(u"login"_qs, login);
        result->setText(u"proof"_qs, QString::fromLatin1(proof.toBase64()));
    }
    Query& q = *result;
    CloseOnExit closer(q);
    q.close();
    q.open();
    q.first();

    LoginOutcome out;
    const QString outcome = q.field(u"outcome"_qs).asString();
    if (outcome == u"not-authorised")
        out.kind = LoginOutcome::Kind::NotAuthorised;
    else if (outcome == u"not-hashed")
        out.kind = LoginOutcome::Kind::NotHashed;
    else if (outcome == u"old-hash")
        out.kind = LoginOutcome::Kind::OldHash;
    if (outcome != u"accepted")
        return out;
    const int level = q.field(u"lvl"_qs).asInteger();
    if (!IsLevelInUse(level)) {
        out.kind = LoginOutcome::Kind::LevelNotInUse;
        out.level = level;
        return out;
    }
    if (c.settings().auth == SignInMode::Shared)
        signInAgainOnReopen(c, login, proof);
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
    org->lvl = quint8(level);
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
        case LoginOutcome::Kind::NoMatch:
        case LoginOutcome::Kind::Accepted:
            break;
    }
    return {};
}

}  // namespace korvel
