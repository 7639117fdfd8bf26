/*
 * Keeps a bit set of fixed size in which a digest sets up to eight bits, and reports a digest as
 * possibly present when all of its bits are set. Adding and asking derive the bits through the
 * same function, and bits are never cleared, so an added digest is found again.
 */
#include "import/stored_contents.h"

#include <QtGlobal>

namespace korvel {
namespace {

constexpr uint64_t kBitsPerFile = 16;
constexpr uint64_t kLeastBits = uint64_t(1) << 14;
constexpr uint64_t kMostBits = uint64_t(1) << 30;  // 128 MiB, for a run past 60 million files

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// The size is rounded up to whole 64-bit words: 2001 files ask for 32016 bits and get 32064, or
// 501 words; 1000 files get the least size, 16384.
StoredContents::StoredContents(qsizetype expectedFiles)
    : bits_((qBound(kLeastBits, uint64_t(qMax<qsizetype>(expectedFiles, 0)) * kBitsPerFile,
                    kMostBits) +
             63) /
            64 * 64),
      words_(new std::atomic<uint64_t>[bits_ / 64] {}) {}

StoredContents::Probes StoredContents::probesOf(const QByteArray& sha256) const {
    Probes probes;
    if (sha256.size() != 64)
        return probes;
    // The digest's bits are as even as any hash's: each 32 of them pick a bit.
    for (int p = 0; p < kProbes; ++p) {
        // Eight hex digits make one 32-bit number: 0000ffff is 65535, which in 16384 bits picks
        // bit 16383.
        uint64_t slice = 0;
        for (int i = 0; i < 8; ++i) {
            const int digit = hexDigit(sha256[p * 8 + i]);
            if (digit < 0)
                return {};
            slice = slice << 4 | uint64_t(digit);
        }
        probes.bit[p] = slice % bits_;
    }
    probes.valid = true;
    return probes;
}

void StoredContents::add(const QByteArray& sha256) {
    const Probes probes = probesOf(sha256);
    if (!probes.valid)
        return;
    // Relaxed order is enough, as the bits publish no other data.
    for (const uint64_t bit : probes.bit)
        words_[bit / 64].fetch_or(uint64_t(1) << (bit % 64), std::memory_order_relaxed);
}

bool StoredContents::mayHold(const QByteArray& sha256) const {
    const Probes probes = probesOf(sha256);
    if (!probes.valid)
        return false;
    for (const uint64_t bit : probes.bit)
        if (!(words_[bit / 64].load(std::memory_order_relaxed) & (uint64_t(1) << (bit % 64))))
            return false;
    return true;
}

}  // namespace korvel
