#pragma once

#include <QString>

namespace korvel {

// k_login.passw holds a salted Argon2id hash (libsodium's crypto_pwhash_str
// format), never the password itself.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

}  // namespace korvel
