#pragma once

#include "import/file_list.h"
#include "import/read_limits.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace korvel {

// Which files of a run hold content the file ledger has stored already, known before they
// are parsed: threads of its own read and hash the files ahead (reading nothing the
// reader would refuse to read: a pipe, a device, a file past the size limit), and the run's
// thread asks the ledger about a chunk of hashes in one request, half a chunk ahead of the
// file it is at. A file so found is passed over unparsed; one not found is parsed and stored
// as before (the ledger then also knows what this run has stored since it asked).
class StoredFilesAhead {
  public:
    // Called on the run's thread: those of the contents the ledger holds as stored.
    using Lookup = std::function<QSet<QByteArray>(const QList<QByteArray>& sha256s)>;

    // `hashers` threads read and hash the files (0: as many as suit the machine, up to 4).
    StoredFilesAhead(FileList files, const IpraReadLimits& limits, Lookup lookup,
                     int chunk = kChunk, int hashers = 0);
    ~StoredFilesAhead();  // waits for the files being hashed, if any
    StoredFilesAhead(const StoredFilesAhead&) = delete;
    StoredFilesAhead& operator=(const StoredFilesAhead&) = delete;

    // On the run's thread, before file `index` is taken from its reader: the answers reach
    // past it (the ledger is asked about the next chunk when due).
    void advanceTo(int index);

    struct Answer {
        bool stored = false;
        QByteArray sha256;  // the content asked about; empty when it was not read whole
    };
    // On any thread: the answer for file `index`, once the run's thread has asked for it.
    // After cancel(), every answer not yet given is "not stored".
    Answer answer(int index);
    // Wakes every waiting answer(): the run is ending.
    void cancel();

    static constexpr int kChunk = 500;

  private:
    void hashEvery(int first, int step);

    const FileList files_;
    const IpraReadLimits limits_;
    const Lookup lookup_;
    const int chunk_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<int, QByteArray> hashes_;  // of files hashed, not yet asked about
    int hashedEnd_ = 0;                           // files before it are hashed
    int askedEnd_ = 0;                            // files before it have their answers
    std::unordered_map<int, Answer> answers_;     // given, not yet taken (each once)
    bool stopping_ = false;
    bool cancelled_ = false;
    std::vector<std::thread> hashers_;  // last: start once the rest is in place
};

}  // namespace korvel
