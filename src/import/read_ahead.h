#pragma once

#include "import/ipra_reader.h"
#include "records/prg.h"

#include <QStringList>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace korvel {

// Reads the files of a run in their order on a thread of its own, one file ahead of the
// caller: the next file is parsed while this one is being stored. The reader touches
// neither the database nor the window, so reading early changes nothing but the time.
class IpraReadAhead {
  public:
    struct File {
        TPRG record;
        IpraReadResult result;
        std::exception_ptr error;  // what reading threw, if anything
    };

    explicit IpraReadAhead(QStringList files, const IpraReadLimits& limits = {});
    ~IpraReadAhead();  // waits for the file being read, if any
    IpraReadAhead(const IpraReadAhead&) = delete;
    IpraReadAhead& operator=(const IpraReadAhead&) = delete;

    // The next file of the list, once read. Called at most once per file.
    File next();

  private:
    void readAll();

    const QStringList files_;
    const IpraReadLimits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<File> ready_;
    bool stopping_ = false;
    std::thread worker_;  // last: starts once the rest is in place
};

}  // namespace korvel
