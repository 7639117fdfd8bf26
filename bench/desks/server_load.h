#pragma once

#include "data/connection_settings.h"

#include <atomic>
#include <thread>

namespace korvel::bench {

// The server's side of a run, sampled once a second beside it: the client connections
// (all, and those running a statement) and the processor time of the server's processes,
// the postmaster with its children, live and ended (read from /proc: Linux only; -1
// elsewhere).
class ServerLoad {
  public:
    explicit ServerLoad(const ConnectionSettings& superuser);
    ~ServerLoad();
    ServerLoad(const ServerLoad&) = delete;
    ServerLoad& operator=(const ServerLoad&) = delete;
    void stop();

    double cpuCores() const { return cpuCores_; }  // mean cores busy over the run
    int maxConnections() const { return maxConnections_; }
    double meanConnections() const { return samples_ ? double(sumConnections_) / samples_ : 0; }
    int maxActive() const { return maxActive_; }

  private:
    void sample();

    ConnectionSettings settings_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    double cpuCores_ = -1;
    int maxConnections_ = 0;
    long long sumConnections_ = 0;
    int samples_ = 0;
    int maxActive_ = 0;
};

}  // namespace korvel::bench
