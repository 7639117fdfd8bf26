/*
 * Moves batches from the reading thread to one writing thread through a short queue. A single
 * mutex guards the queue, the closed flag and the stored failure, and one condition variable
 * announces changes in either direction. After the last push, finish() drains the queue, whereas
 * stop() discards it.
 */
#include "reports/batch_pipe.h"

namespace korvel {

namespace {
constexpr size_t kWaitingBatches = 2;
}

// The thread starts in the initialiser; thread_ is declared last so that the mutex and queue exist
// before run() uses them.
BatchPipe::BatchPipe(BureauBatchWriter& writer) : writer_(writer), thread_([this] { run(); }) {}

BatchPipe::~BatchPipe() {
    stop();
}

void BatchPipe::stop() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    // Already joined when finish() has run.
    if (thread_.joinable())
        thread_.join();
}

void BatchPipe::rethrow() {
    if (failure_)
        std::rethrow_exception(failure_);
}

void BatchPipe::push(std::vector<BureauDocument>&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kWaitingBatches || failure_; });
    rethrow();
    waiting_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
}

void BatchPipe::finish() {
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // The thread has ended, so failure_ can be read without the lock.
    rethrow();
}

void BatchPipe::run() {
    for (;;) {
        std::vector<BureauDocument> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || closed_; });
            // Only an empty queue ends the loop, so batches pushed before finish() are still
            // written.
            if (waiting_.empty())
                return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all();
        try {
            for (const BureauDocument& d : batch)
                writer_.add(d);
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                waiting_.clear();
            }
            changed_.notify_all();  // a reader waiting for room hears of it
            return;
        }
    }
}

}  // namespace korvel
