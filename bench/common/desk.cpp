/*
 * Gives a desk access to the database in two ways: as a data module signed in through the
 * program's own login check, or as a psql run whose answer lands in a file. Both first ask whether
 * the desk is the superuser and only then look at its sign-in mode. signedInModule also replaces
 * curOrg, so after several calls curOrg belongs to the desk signed in last.
 */
#include "common/desk.h"

#include "app/login_check.h"
#include "common/psql_run.h"
#include "data/dm.h"
#include "data/password_secret.h"
#include "harness/test_database.h"
#include "records/org.h"

#include <QFile>
#include <stdexcept>

namespace korvel::bench {

QString Desk::label() const {
    if (isSuperuser())
        return u"superuser (reference)"_qs;
    return u"%1, %2"_qs.arg(
        login, mode == SignInMode::Shared ? u"shared account"_qs : u"database mode"_qs);
}

// The third desk keeps an empty login, which is what makes it the superuser; its Shared mode is
// never consulted, because isSuperuser() is tested first.
std::vector<Desk> desksFor(const QString& login, const QString& password, int level, int org) {
    return {{login, password, SignInMode::Shared, level, org},
            {login, password, SignInMode::Database, level, org},
            {{}, {}, SignInMode::Shared, level, org}};
}

std::unique_ptr<Tdm> signedInModule(test::TestDatabase& db, const Desk& desk) {
    if (desk.isSuperuser()) {
        auto tdm = std::make_unique<Tdm>(db.settings());
        auto org = std::make_unique<TOrg>();
        org->id = desk.org;
        org->lvl = quint8(desk.level);
        curOrg = std::move(org);
        return tdm;
    }
    auto tdm = std::make_unique<Tdm>(db.deskSettings(desk.mode));
    const QString version =
        db.scalar(u"select left(val, 7) from k_vars where name = 'AppVer'"_qs).toString();
    LoginOutcome outcome = attemptLogin(*tdm, desk.login, desk.password, version);
    if (outcome.kind != LoginOutcome::Kind::Accepted)
        throw std::runtime_error("sign-in refused: " + desk.label().toStdString());
    curOrg = std::move(outcome.org);
    return tdm;
}

void runPsqlAs(test::TestDatabase& db, const Desk& desk, const QString& sql, const QString& outFile,
               int timeoutMs) {
    if (desk.isSuperuser()) {
        runPsql(db.name(), sql, outFile, timeoutMs);
        return;
    }
    if (desk.mode == SignInMode::Database) {
        runPsql(db.name(), sql, outFile, timeoutMs, {desk.login, desk.password, {}});
        return;
    }
    const QString salt = db.scalar(
                               u"select salt || ' ' || iterations from "
                               "korvel_sign_in_salt('%1')"_qs.arg(desk.login))
                             .toString();
    // The answer is one text, the salt and the iteration count parted by a space; base64 has no
    // spaces, so section 0 is the whole salt.
    const QByteArray clientKey =
        passwordProof(desk.password, QByteArray::fromBase64(salt.section(u' ', 0, 0).toLatin1()),
                      salt.section(u' ', 1, 1).toInt());
    // psql has only SQL: the proof over the session's own nonce is worked out by the server's
    // functions from the ClientKey; the verdict is read after the answer is committed.
    const ConnectionSettings shared = db.deskSettings(SignInMode::Shared);
    runPsql(db.name(), sql, outFile, timeoutMs,
            {shared.user, shared.password,
             u"DO $$ BEGIN PERFORM public.korvel_sign_in('%1', encode(public.korvel_xor(k.ck, "
             "public.korvel_hmac(sha256(k.ck), convert_to('korvel sign-in,%1,' || s.nonce, "
             "'UTF8'))), 'base64')) FROM public.korvel_sign_in_salt('%1') s, "
             "(SELECT decode('%2', 'base64') AS ck) k; END $$; COMMIT; "
             "SELECT outcome FROM korvel_sign_in_result()"_qs.arg(
                 desk.login, QString::fromLatin1(clientKey.toBase64()))});
    // The sign-in writes to outFile ahead of `sql`, so the file opens with the column name
    // "outcome" and then its value. Whoever reads the rows of a shared desk has to pass over that
    // part first.
    QFile f(outFile);
    if (!f.open(QIODevice::ReadOnly) || !f.readLine().startsWith("outcome") ||
        !f.readLine().startsWith("accepted"))
        throw std::runtime_error("psql sign-in refused: " + desk.label().toStdString());
}

}  // namespace korvel::bench
