/*
 * A reader thread passes parsed files to the caller through a single slot, ready_, guarded by
 * mutex_ and signalled in both directions by changed_. Parsing happens outside the lock, and the
 * thread then waits until next() has emptied the slot. The destructor has to set stopping_ before
 * it joins, or a reader waiting on a full slot would never end.
 */
#include "import/read_ahead.h"

#include "import/ipra_apply.h"
#include "import/stored_files_ahead.h"

namespace korvel {

IpraReadAhead::IpraReadAhead(FileList files, const IpraReadLimits& limits, StoredFilesAhead* stored,
                             int first, int step)
    : files_(std::move(files)),
      limits_(limits),
      stored_(stored),
      first_(first),
      step_(step),
      worker_([this] { readAll(); }) {}

IpraReadAhead::~IpraReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (stored_)
        stored_->cancel();  // the worker may wait for an answer that will not come
    worker_.join();
}

void IpraReadAhead::readAll() {
    for (qsizetype i = first_; i < files_.size(); i += step_) {
        File file;
        if (stored_) {
            StoredFilesAhead::Answer answer = stored_->answer(int(i));
            file.storedBefore = answer.stored;
            file.askedSha256 = std::move(answer.sha256);
        }
        try {
            if (!file.storedBefore)
                file.result = ReadIpraRecord(files_[i], file.record, limits_);
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it travels inside
            // the File instead.
            file.error = std::current_exception();
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !ready_; });
        if (stopping_)
            return;
        ready_.emplace(std::move(file));
        lock.unlock();
        changed_.notify_all();
    }
}

IpraReadAhead::File IpraReadAhead::next() {
    std::unique_lock lock(mutex_);
    // The slot is filled once per file of this reader, so a call after the last one would wait
    // forever.
    changed_.wait(lock, [this] { return ready_.has_value(); });
    File file = std::move(*ready_);
    ready_.reset();
    lock.unlock();
    changed_.notify_all();
    return file;
}

}  // namespace korvel
