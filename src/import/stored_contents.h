#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <memory>

namespace korvel {

// The contents a run has stored, as a filter of a few bits a file sized for the run (a Bloom
// filter over the SHA-256): "no" is certain, "maybe" is to be asked of the ledger on the
// server, where a content stored by the run has its committed row. A run of many files
// keeps no hash per file; a "maybe" for a content never stored costs one question, about
// one file in two thousand. Any thread may add and ask at once.
class StoredContents {
  public:
    explicit StoredContents(qsizetype expectedFiles);

    // `sha256` as the ledger writes it: 64 hexadecimal digits; anything else is not kept.
    void add(const QByteArray& sha256);
    bool mayHold(const QByteArray& sha256) const;

  private:
    static constexpr int kProbes = 8;  // one for each 32 bits of the digest
    struct Probes {
        bool valid = false;
        uint64_t bit[kProbes] = {};
    };
    Probes probesOf(const QByteArray& sha256) const;

    uint64_t bits_;
    std::unique_ptr<std::atomic<uint64_t>[]> words_;
};

}  // namespace korvel
