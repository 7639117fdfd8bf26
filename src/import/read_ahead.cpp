#include "import/read_ahead.h"

#include "import/ipra_apply.h"

namespace korvel {

IpraReadAhead::IpraReadAhead(QStringList files, const IpraReadLimits& limits)
    : files_(std::move(files)), limits_(limits), worker_([this] { readAll(); }) {}

IpraReadAhead::~IpraReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void IpraReadAhead::readAll() {
    for (const QString& path : files_) {
        File file;
        try {
            file.result = ReadIpraRecord(path, file.record, limits_);
        } catch (...) {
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
    changed_.wait(lock, [this] { return ready_.has_value(); });
    File file = std::move(*ready_);
    ready_.reset();
    lock.unlock();
    changed_.notify_all();
    return file;
}

}  // namespace korvel
