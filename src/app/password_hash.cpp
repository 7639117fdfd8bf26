/*
 * Turns a password into a storable libsodium hash string and checks a password against such a
 * string.
 */
#include "app/password_hash.h"

#include "data/errors.h"

#include <sodium.h>

namespace korvel {

namespace {
void initSodium() {
    // A repeated call returns 1, not an error, so both functions can call this each time.
    if (sodium_init() < 0)
        throw Error(u"Не удалось инициализировать libsodium"_qs);
}
}  // namespace

QString hashPassword(const QString& password) {
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(u"Не хватает памяти для вычисления хеша пароля"_qs);
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
    initSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    // crypto_pwhash_STRBYTES counts the closing zero, so a hash of that length or more cannot be a
    // valid one.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

}  // namespace korvel
