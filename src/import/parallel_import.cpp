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
    QString id;  // the programme's document Id; empty when the file was not read
    IpraReadAhead::File read;
};

// What the workers and the handing-out thread share. A file goes to the worker with the
// least in hand, unless a file of the same programme is still with a worker: then to that
// one, behind it, so that a programme's files are stored in list order. Routing every Id to
// a fixed worker would do as well for the rows, but the handing out then waits for the
// one worker whose queue is full while the others run dry.
class Board {
  public:
    explicit Board(int jobs) : workers_(size_t(jobs)) {}

    // The worker `job` went to, once it had room for it.
    int hand(FileJob job) {
        std::unique_lock lock(mutex_);
        int worker = -1;
        const auto pin = job.id.isEmpty() ? pinned_.end() : pinned_.find(job.id);
        if (pin != pinned_.end()) {
            worker = pin->worker;
            forRun_.wait(lock, [&] { return hasRoom(worker); });
        } else {
            forRun_.wait(lock, [&] { return hasRoom(worker = leastInHand()); });
        }
        if (!job.id.isEmpty()) {
            Pin& p = pinned_[job.id];
            p.worker = worker;
            ++p.files;
        }
        Worker& w = workers_[size_t(worker)];
        w.queue.push_back(std::move(job));
        lock.unlock();
        w.handed.notify_one();
        return worker;
    }
    void noMoreJobs() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        for (Worker& w : workers_)
            w.handed.notify_one();
    }
    std::optional<FileJob> take(int worker) {
        std::unique_lock lock(mutex_);
        Worker& w = workers_[size_t(worker)];
        w.busy = false;
        w.handed.wait(lock, [&] { return !w.queue.empty() || closed_; });
        if (w.queue.empty())
            return std::nullopt;
        FileJob job = std::move(w.queue.front());
        w.queue.pop_front();
        w.busy = true;
        lock.unlock();
        forRun_.notify_one();  // room in the queue
        return job;
    }
    // File `index` of programme `id` is finished.
    void done(int index, const QString& id, FileDone result) {
        {
            const std::lock_guard lock(mutex_);
            done_.emplace(index, std::move(result));
            if (!id.isEmpty()) {
                const auto pin = pinned_.find(id);
                if (pin != pinned_.end() && --pin->files == 0)
                    pinned_.erase(pin);
            }
        }
        forRun_.notify_one();
    }
    // The result of file `index` once there (waiting for it when `wait`).
    std::optional<FileDone> result(int index, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait)
            forRun_.wait(lock, [&] { return done_.count(index) > 0; });
        const auto found = done_.find(index);
        if (found == done_.end())
            return std::nullopt;
        FileDone result = std::move(found->second);
        done_.erase(found);
        return result;
    }

    std::atomic<bool> ending{false};

  private:
    // A few parsed files waiting per worker: enough that none runs dry between two of its
    // files, few enough that memory stays flat.
    static constexpr size_t kDepth = 3;
    struct Worker {
        std::deque<FileJob> queue;
        bool busy = false;  // storing a file taken from the queue
        std::condition_variable handed;
    };
    struct Pin {
        int worker = 0;
        int files = 0;  // handed to it and not yet finished
    };

    bool hasRoom(int worker) const { return workers_[size_t(worker)].queue.size() < kDepth; }
    int leastInHand() const {
        int best = 0;
        size_t bestLoad = SIZE_MAX;
        for (size_t w = 0; w < workers_.size(); ++w) {
            const size_t load = workers_[w].queue.size() + (workers_[w].busy ? 1 : 0);
            if (load < bestLoad) {
                best = int(w);
                bestLoad = load;
            }
        }
        return best;
    }

    std::mutex mutex_;
    std::condition_variable forRun_;  // the handing-out thread: room in a queue, a file done
    std::vector<Worker> workers_;
    QHash<QString, Pin> pinned_;  // the programmes with a worker, and which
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
        ledger = std::make_unique<FileLedger>(module->conPg, runId, run.ledger->storedThisRun());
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
        board.done(job->index, job->id, std::move(result));
    }
}

}  // namespace

void ImportInParallel(const FileList& files, RunFiles& run, int jobs, int runId) {
    RunOutcome& outcome = run.outcome;
    const int total = int(files.size());
    outcome.skipped = total;
    run.report.begin(total);

    // Every jobs-th file to each reader, so that `jobs` files are read at once; the ledger is
    // asked on this thread, on the run's connection.
    const std::unique_ptr<StoredFilesAhead> stored = StoredFilesFor(files, run);
    std::vector<std::unique_ptr<IpraReadAhead>> readers;
    for (int r = 0; r < jobs; ++r)
        readers.push_back(
            std::make_unique<IpraReadAhead>(files, run.settings.limits, stored.get(), r, jobs));
    Board board(jobs);
    const Connection& runConnection = dm->conPg;  // this thread's: a worker's dm is its own
    // A worker starts (and opens its connection) with its first file to store: a run of
    // unchanged files opens none.
    std::vector<std::thread> workers(static_cast<size_t>(jobs));

    std::exception_ptr firstError;
    int told = 0;  // files whose turn has come, in list order
    const auto tell = [&](bool wait) {
        while (std::optional<FileDone> done = board.result(told, wait)) {
            const QString path = files[told];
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
            outcome.skipped += done->counts.skipped - 1;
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

    // Files handed out and not yet told stay within a window: a file held up on the server
    // does not let the others' results pile up behind it.
    const int window = jobs * 16;
    int handedOut = 0;
    for (; handedOut < total; ++handedOut) {
        tell(false);
        while (handedOut - told >= window)
            tell(true);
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
            board.done(handedOut, QString(), std::move(result));
            continue;
        }
        // A programme's files are stored in list order, as one worker would store them.
        QString id = read.result.isRead() ? read.record.mseId.text() : QString();
        const int worker =
            board.hand({handedOut, files[handedOut], std::move(id), std::move(read)});
        if (!workers[size_t(worker)].joinable())
            workers[size_t(worker)] =
                std::thread([&, worker] { work(worker, board, runConnection, runId, run); });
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
