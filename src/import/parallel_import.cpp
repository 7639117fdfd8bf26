#include "import/parallel_import.h"

#include "data/dm.h"
#include "import/file_ledger.h"
#include "import/run_texts.h"
#include "import/stored_files_ahead.h"

#include <QHash>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// What a file of the run left to tell, kept until its turn: its log lines and messages in
// their order, and its counts.
class FileReport : public RunReport {
  public:
    struct Said {
        bool isMessage;
        QString text;
    };
    void log(const QString& line) override { said.push_back({false, line}); }
    void progress(int, int) override {}
    void message(const QString& text) override { said.push_back({true, text}); }
    void unreadFile(const QString& text) override { said.push_back({true, text}); }

    std::vector<Said> said;
};

struct FileDone {
    bool handled = false;  // false: not come to, as the run was ending
    FileReport report;
    RunOutcome counts;
    FileOutcome outcome = FileOutcome::Refused;
    std::exception_ptr error;
};

struct FileJob {
    int index = 0;
    QString path;
    IpraReadAhead::File read;
};

// What the workers and the handing-out thread share.
class Board {
  public:
    explicit Board(int jobs) : queues_(size_t(jobs)) {}

    // Waits while the worker's queue is full; false when the run is ending.
    void hand(int worker, FileJob job) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queues_[size_t(worker)].size() < kDepth; });
        queues_[size_t(worker)].push_back(std::move(job));
        changed_.notify_all();
    }
    void noMoreJobs() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    std::optional<FileJob> take(int worker) {
        std::unique_lock lock(mutex_);
        auto& queue = queues_[size_t(worker)];
        changed_.wait(lock, [&] { return !queue.empty() || closed_; });
        if (queue.empty())
            return std::nullopt;
        FileJob job = std::move(queue.front());
        queue.pop_front();
        changed_.notify_all();
        return job;
    }
    void done(int index, FileDone result) {
        const std::lock_guard lock(mutex_);
        done_.emplace(index, std::move(result));
        changed_.notify_all();
    }
    // The result of file `index` once there (waiting for it when `wait`).
    std::optional<FileDone> result(int index, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait)
            changed_.wait(lock, [&] { return done_.count(index) > 0; });
        const auto found = done_.find(index);
        if (found == done_.end())
            return std::nullopt;
        FileDone result = std::move(found->second);
        done_.erase(found);
        return result;
    }

    std::atomic<bool> ending{false};

  private:
    static constexpr size_t kDepth = 8;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::deque<FileJob>> queues_;
    std::map<int, FileDone> done_;
    bool closed_ = false;
};

// One worker: its own data module and connection (signed in as the run's), its own ledger.
void work(int worker, Board& board, const Connection& runConnection, int runId,
          const RunFiles& run) {
    std::exception_ptr failedToStart;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<FileLedger> ledger;
    try {
        ConnectionSettings settings = runConnection.settings();
        settings.auth = SignInMode::Database;  // opened below, once signed in like the run's
        module = std::make_unique<Tdm>(settings);
        module->conPg.signInLike(runConnection);
        module->conPg.ensureOpen();
        ledger = std::make_unique<FileLedger>(module->conPg, runId);
    } catch (...) {
        failedToStart = std::current_exception();
        board.ending = true;
    }
    bool failureTold = false;
    while (std::optional<FileJob> job = board.take(worker)) {
        FileDone result;
        if (failedToStart && !failureTold) {
            result.error = failedToStart;  // told at this file, the first it would have had
            result.handled = true;
            failureTold = true;
        } else if (failedToStart || board.ending) {
            // not come to
        } else {
            result.handled = true;
            RunFiles mine{result.report, run.overrides, run.settings, ledger.get(), result.counts};
            try {
                result.outcome =
                    ImportOneFile(job->index + 1, job->path, std::move(job->read), mine);
            } catch (...) {
                result.error = std::current_exception();
                board.ending = true;
            }
        }
        board.done(job->index, std::move(result));
    }
}

}  // namespace

void ImportInParallel(const QStringList& files, RunFiles& run, int jobs, int runId) {
    RunOutcome& outcome = run.outcome;
    const int total = int(files.size());
    outcome.skipped = total;
    run.report.begin(total);

    // Every jobs-th file to each reader, so that `jobs` files are read at once; the ledger is
    // asked on this thread, on the run's connection.
    const std::unique_ptr<StoredFilesAhead> stored = StoredFilesFor(files, run);
    std::vector<std::unique_ptr<IpraReadAhead>> readers;
    for (int r = 0; r < jobs; ++r) {
        QStringList share;
        for (int i = r; i < total; i += jobs)
            share << files[i];
        readers.push_back(
            std::make_unique<IpraReadAhead>(share, run.settings.limits, stored.get(), r, jobs));
    }
    Board board(jobs);
    const Connection& runConnection = dm->conPg;  // this thread's: a worker's dm is its own
    // A worker starts (and opens its connection) with its first file to store: a run of
    // unchanged files opens none.
    std::vector<std::thread> workers(static_cast<size_t>(jobs));

    std::exception_ptr firstError;
    int told = 0;  // files whose turn has come, in list order
    const auto tell = [&](bool wait) {
        while (std::optional<FileDone> done = board.result(told, wait)) {
            const QString& path = files[told];
            ++told;
            if (!done->handled) {
                if (wait)
                    return;  // the next may never come: it was not handed out
                continue;
            }
            for (const FileReport::Said& said : done->report.said) {
                if (said.isMessage)
                    run.report.unreadFile(said.text);
                else
                    run.report.log(said.text);
            }
            outcome.stored += done->counts.stored;
            outcome.unchanged += done->counts.unchanged;
            outcome.refused += done->counts.refused;
            outcome.added += done->counts.added;
            --outcome.skipped;
            if (done->error) {
                if (!firstError)
                    firstError = done->error;
            } else {
                MoveAfterOutcome(path, done->outcome, run);
                ++outcome.handled;
            }
            run.report.progress(outcome.handled, total);
            run.report.breathe();
            if (!wait)
                continue;
            return;  // one at a time while waiting: the caller decides whether to go on
        }
    };

    int handedOut = 0;
    for (; handedOut < total; ++handedOut) {
        tell(false);
        if (run.report.stopRequested()) {
            outcome.stopped = true;
            break;
        }
        if (board.ending)
            break;
        try {
            if (stored)
                stored->advanceTo(handedOut);
        } catch (...) {
            // The ledger could not be asked: the files handed out are finished, then it is told.
            firstError = std::current_exception();
            board.ending = true;
            break;
        }
        IpraReadAhead::File read = readers[size_t(handedOut % jobs)]->next();
        if (read.storedBefore) {
            // Unchanged, known by its hash: nothing to write, so no worker needed.
            FileDone result;
            result.handled = true;
            RunFiles mine{result.report, run.overrides, run.settings, run.ledger, result.counts};
            result.outcome = ImportOneFile(handedOut + 1, files[handedOut], std::move(read), mine);
            board.done(handedOut, std::move(result));
            continue;
        }
        // One worker per programme: its files are stored in list order, as one worker would.
        const QString id = read.result.isRead() ? read.record.mseId.text() : QString();
        const int worker = id.isEmpty() ? handedOut % jobs : int(qHash(id) % uint(jobs));
        if (!workers[size_t(worker)].joinable())
            workers[size_t(worker)] =
                std::thread([&, worker] { work(worker, board, runConnection, runId, run); });
        board.hand(worker, {handedOut, files[handedOut], std::move(read)});
    }
    board.noMoreJobs();
    while (told < handedOut)
        tell(true);
    for (std::thread& worker : workers)
        if (worker.joinable())
            worker.join();
    readers.clear();
    if (outcome.stopped)
        run.report.log(StoppedLine(outcome.handled, total));
    if (firstError)
        std::rethrow_exception(firstError);
}

}  // namespace korvel
