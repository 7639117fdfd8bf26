#pragma once

#include <QByteArray>

namespace korvel {

// The SHA-256 of a file's content as the ledger keeps it: 64 lower-case hexadecimal digits.
// Every new file is hashed twice (ahead of the run, and as read), and hashing is most of
// what an unchanged one costs: OpenSSL's digest, which uses the processor's SHA
// instructions, takes a tenth of the time of Qt's.
QByteArray Sha256Hex(const QByteArray& content);

}  // namespace korvel
