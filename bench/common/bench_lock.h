#pragma once

#include <QString>

namespace korvel::bench {

// Holds the machine-wide lock of timed runs (as flock(1) takes it, on the file that
// KORVEL_BENCH_LOCK names) while it lives, so that two benchmarks never time at once; the
// fills may run beside each other. Nothing when the variable is empty.
class BenchLock {
  public:
    BenchLock();
    ~BenchLock();
    BenchLock(const BenchLock&) = delete;
    BenchLock& operator=(const BenchLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace korvel::bench
