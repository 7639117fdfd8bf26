/*
 * Hashes a byte array in one OpenSSL call and returns the digest as hexadecimal text; a failed
 * call throws instead of giving an empty hash.
 */
#include "import/content_hash.h"

#include <openssl/evp.h>

#include <new>

namespace korvel {

QByteArray Sha256Hex(const QByteArray& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(content.constData(), size_t(content.size()), digest, &size, EVP_sha256(),
                    nullptr))
        throw std::bad_alloc();  // it fails only for want of memory
    return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

}  // namespace korvel
