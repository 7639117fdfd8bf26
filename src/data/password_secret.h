#pragma once

#include <QByteArray>
#include <QString>

namespace korvel {

// Login passwords are kept as SCRAM-SHA-256 secrets, the form PostgreSQL keeps role
// passwords in: "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>" (base64).
// The same secret is a login's k_login.passw and, in database sign-in mode, its role's
// password, so both ways of signing in check the same password. The server never sees
// the password: it gets the secret when the password is set, and at a shared-mode
// sign-in a proof over a nonce of its own (signInProof).

// A secret with a fresh random salt.
QString passwordSecret(const QString& password);
// The secret with the given salt and iteration count (for tests and the seed).
QString passwordSecret(const QString& password, const QByteArray& salt, int iterations);

// The ClientKey of the password under that salt and iteration count.
QByteArray passwordProof(const QString& password, const QByteArray& salt, int iterations);

// A shared-mode sign-in's answer to the server's nonce, in the shape of SCRAM's
// ClientProof: ClientKey XOR HMAC(StoredKey, "korvel sign-in,<login>,<nonce base64>"). The
// server, which keeps StoredKey, recovers the ClientKey and checks its hash; one who sees
// the proof learns nothing that answers another nonce.
QByteArray signInProof(const QByteArray& clientKey, const QString& login, const QByteArray& nonce);

bool isPasswordSecret(const QString& value);

// The secret as it travels to the server, so that no statement log holds it: StoredKey and
// ServerKey XOR the 64-byte one-time pad the server handed out (korvel_secret_pad).
QString maskedSecret(const QString& secret, const QByteArray& pad);

}  // namespace korvel
