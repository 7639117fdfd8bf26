#pragma once

#include "import/ipra_reader.h"
#include "records/prg.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include "import/file_list.h"

namespace korvel {

class StoredFilesAhead;

// Reads the files of a run in their order on a thread of its own, one file ahead of the
// caller: the next file is parsed while this one is being stored. The reader touches
// neither the database nor the window, so reading early changes nothing but the time.
// With `stored`, a file whose content the ledger holds as stored is not parsed: its File
// says so. Read are the files first, first + step, … of `files`.
class IpraReadAhead {
  public:
    struct File {
        TPRG record;
        IpraReadResult result;
        std::exception_ptr error;   // what reading threw, if anything
        bool storedBefore = false;  // not parsed: record and result are empty
        QByteArray askedSha256;     // the content the ledger was asked about (stored)
    };

    explicit IpraReadAhead(FileList files, const IpraReadLimits& limits = {},
                           StoredFilesAhead* stored = nullptr, int first = 0, int step = 1);
    ~IpraReadAhead();  // waits for the file being read, if any
    IpraReadAhead(const IpraReadAhead&) = delete;
    IpraReadAhead& operator=(const IpraReadAhead&) = delete;

    // The next file of the list, once read. Called at most once per file.
    File next();

  private:
    void readAll();

    const FileList files_;
    const IpraReadLimits limits_;
    StoredFilesAhead* const stored_;
    const int first_;
    const int step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<File> ready_;
    bool stopping_ = false;
    std::thread worker_;  // last: starts once the rest is in place
};

}  // namespace korvel
