#pragma once

#include "reports/bureau_writer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel {

// Hands the batches to a batch writer in a thread of its own, so that the file is written
// while the next batch is read from the database (a register's rows cost about what their
// reading does). At most two batches wait; a failure of the writer is thrown to the reader
// at its next batch or at finish().
class BatchPipe {
  public:
    explicit BatchPipe(BureauBatchWriter& writer);
    ~BatchPipe();  // stops the thread (what waits is dropped)
    BatchPipe(const BatchPipe&) = delete;
    BatchPipe& operator=(const BatchPipe&) = delete;

    void push(std::vector<BureauDocument>&& batch);
    // Waits until every batch is written; throws what the writer threw.
    void finish();

  private:
    void run();
    void stop();
    void rethrow();  // the writer's failure, under the lock

    BureauBatchWriter& writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<BureauDocument>> waiting_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace korvel
