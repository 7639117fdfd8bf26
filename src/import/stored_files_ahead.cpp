/*
 * Passes files through three stages under one mutex: hasher threads leave hashes, advanceTo()
 * trades a chunk of them for answers from the lookup, and answer() hands each answer out once. The
 * hashers move hashedEnd_ and advanceTo() moves askedEnd_, which in turn lets the hashers go
 * further. One condition variable signals all of these changes, so every waiter tests its own
 * condition again on waking.
 */
#include "import/stored_files_ahead.h"

#include "import/ipra_reader.h"

#include <QThread>

namespace korvel {

StoredFilesAhead::StoredFilesAhead(FileList files, const IpraReadLimits& limits, Lookup lookup,
                                   int chunk, int hashers)
    : files_(std::move(files)),
      limits_(limits),
      lookup_(std::move(lookup)),
      chunk_(qMax(1, chunk)) {
    // Hashing is most of what an unchanged file costs; a few threads share it.
    const int count = hashers > 0 ? hashers : qBound(1, QThread::idealThreadCount() / 2, 4);
    // Each thread takes its own stride: with three, thread 1 hashes files 1, 4, 7 and so on, and
    // no file is hashed twice.
    for (int t = 0; t < count; ++t)
        hashers_.emplace_back([this, t, count] { hashEvery(t, count); });
}

StoredFilesAhead::~StoredFilesAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelled_ = true;
    }
    changed_.notify_all();
    for (std::thread& hasher : hashers_)
        hasher.join();
}

void StoredFilesAhead::hashEvery(int first, int step) {
    for (int i = first; i < files_.size(); i += step) {
        {
            // At most two chunks past what has been asked about: memory stays flat.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || i < askedEnd_ + 2 * chunk_; });
            if (stopping_)
                return;
        }
        const IpraReadResult facts = ReadIpraFileFacts(files_[i], limits_);
        {
            const std::lock_guard lock(mutex_);
            // An unread file gets an empty hash rather than none; a gap would hold hashedEnd_ back
            // and leave advanceTo() waiting.
            hashes_.emplace(i, facts.isRead() ? facts.sha256 : QByteArray());
            // Files finish out of order: with 0, 1 and 3 hashed, the mark stays at 2 until file 2
            // is in.
            while (hashes_.count(hashedEnd_))
                ++hashedEnd_;
        }
        changed_.notify_all();
    }
}

void StoredFilesAhead::advanceTo(int index) {
    const int total = int(files_.size());
    // With chunks of 500, index 0 asks about files 0 to 499, and the next request goes out at
    // index 250.
    while (askedEnd_ < total && askedEnd_ <= index + chunk_ / 2) {
        const int end = qMin(total, askedEnd_ + chunk_);
        QList<QByteArray> hashes;
        hashes.reserve(end - askedEnd_);
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return hashedEnd_ >= end; });
            for (int i = askedEnd_; i < end; ++i) {
                const auto found = hashes_.find(i);
                hashes.append(std::move(found->second));
                hashes_.erase(found);
            }
        }
        // Asked without the mutex, so hashers and answer() are not held up by the request.
        const QSet<QByteArray> stored = lookup_(hashes);  // may throw: the run ends
        {
            const std::lock_guard lock(mutex_);
            for (int i = 0; i < hashes.size(); ++i) {
                const QByteArray& sha = hashes[i];
                answers_.emplace(askedEnd_ + i,
                                 Answer{!sha.isEmpty() && stored.contains(sha), sha});
            }
            askedEnd_ = end;
        }
        changed_.notify_all();
    }
}

StoredFilesAhead::Answer StoredFilesAhead::answer(int index) {
    std::unique_lock lock(mutex_);
    // After cancel() an answer already present is still given; a missing or already taken one
    // comes back as not stored.
    changed_.wait(lock, [&] { return cancelled_ || index < askedEnd_; });
    const auto found = answers_.find(index);
    if (found == answers_.end())
        return {};
    Answer answer = std::move(found->second);
    answers_.erase(found);
    return answer;
}

void StoredFilesAhead::cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

}  // namespace korvel
