/*
 * Turns a password into the keys of SCRAM and into the texts built from them. Everything starts
 * from saltedPassword(): an HMAC of it gives the ClientKey, whose hash is the StoredKey, and
 * another gives the ServerKey. passwordSecret() writes these out, signInProof() starts from the
 * ClientKey alone, and maskedSecret() takes a finished secret apart again. The functions share no
 * state, so equal arguments give equal results, except where the salt is drawn at random.
 */
#include "data/password_secret.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace korvel {

namespace {

constexpr int kIterations = 4096;  // PostgreSQL's own count for role passwords
// Must be a multiple of 4: the salt is filled in whole 32-bit words, and a remainder would stay
// uninitialised.
constexpr int kSaltBytes = 16;

// Takes the key first, as HMAC(key, message) is written; Qt's hash() wants the message first.
QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA-256 with one block of output, as SCRAM uses it. The password is
// normalised as the server normalises it (NFKC, the heart of SASLprep).
QByteArray saltedPassword(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray key = password.normalized(QString::NormalizationForm_KC).toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    // The four bytes are the block number 1, big-endian, which PBKDF2 appends to the salt.
    mac.addData(salt + QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    // Starts at 1 because the first round is already in out; 4096 iterations make 4095 more
    // rounds. reset() drops the message but keeps the key.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype b = 0; b < out.size(); ++b)
            out[b] = char(out[b] ^ u[b]);
    }
    return out;
}

}  // namespace

QByteArray passwordProof(const QString& password, const QByteArray& salt, int iterations) {
    return hmac(saltedPassword(password, salt, iterations), QByteArrayLiteral("Client Key"));
}

QByteArray signInProof(const QByteArray& clientKey, const QString& login, const QByteArray& nonce) {
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    // For login "anna" and the nonce bytes 01 02 03 the message is "korvel sign-in,anna,AQID". The
    // server must build the same bytes, so the prefix, commas and base64 form are fixed.
    const QByteArray message =
        QByteArrayLiteral("korvel sign-in,") + login.toUtf8() + ',' + nonce.toBase64();
    const QByteArray signature = hmac(storedKey, message);
    QByteArray proof = clientKey;
    for (qsizetype b = 0; b < proof.size() && b < signature.size(); ++b)
        proof[b] = char(proof[b] ^ signature[b]);
    return proof;
}

QString passwordSecret(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray salted = saltedPassword(password, salt, iterations);
    const QByteArray clientKey = hmac(salted, QByteArrayLiteral("Client Key"));
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, QByteArrayLiteral("Server Key"));
    // The count fills %1; the second arg() then fills %2 to %4 in one pass.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

QString passwordSecret(const QString& password) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The length counts 32-bit words, not bytes: 16 / 4 = 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    return passwordSecret(password, salt, kIterations);
}

QString maskedSecret(const QString& secret, const QByteArray& pad) {
    // SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>
    const QStringList parts = secret.split(u'$');
    // value() gives an empty string for a missing part, so a text of another form does not index
    // out of range.
    const QStringList keys = parts.value(2).split(u':');
    auto mask = [&](const QString& key, qsizetype from) {
        QByteArray k = QByteArray::fromBase64(key.toLatin1());
        // StoredKey takes pad bytes 0 to 31 and ServerKey 32 to 63, so none is used twice. XOR
        // undoes itself: 5A with pad 0F gives 55, and 55 with 0F gives 5A again.
        for (qsizetype b = 0; b < k.size() && from + b < pad.size(); ++b)
            k[b] = char(k[b] ^ pad[from + b]);
        return QString::fromLatin1(k.toBase64());
    };
    return parts.value(0) + u'$' + parts.value(1) + u'$' + mask(keys.value(0), 0) + u':' +
           mask(keys.value(1), 32);
}

bool isPasswordSecret(const QString& value) {
    // The same test as the server's korvel_is_secret (db/access.sql).
    static const QRegularExpression form(QStringLiteral(
        "^SCRAM-SHA-256\\$[0-9]{1,7}:[A-Za-z0-9+/]+=*\\$[A-Za-z0-9+/]+=*:[A-Za-z0-9+/]+=*$"));
    return form.match(value).hasMatch();
}

}  // namespace korvel
