#pragma once

#include "data/connection_settings.h"
#include "data/row_store.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace korvel {

class Connection;

// Reads a long list in a thread of its own, through a connection of its own that is made,
// signed in and used in that thread only. In one read-only transaction of one snapshot:
// the first rows from a cursor planned for its first rows, handed back at once, then the
// rest from a second cursor over the same statement planned for its whole result, past the
// rows already handed back. The statement's order must be total (a key that ties nothing
// last), so that both cursors give the rows in the same order.
class ListReader {
  public:
    enum class Taken { Rows, NotYet, End };

    // One read. The rest arrive in chunks; notify runs in the reader's thread after each
    // chunk, the end and a failure, and must only post to the thread that takes them.
    struct Read {
        QStringList columns;
        QList<bool> isBit;
        RowStore first;
        bool more = false;  // rows follow the first ones

        // The next chunk, or the end (with the failure's text, if it failed); with wait, waits
        // for one of them.
        Taken take(RowStore& rows, QString& failure, bool wait);
        void cancel() { cancelled = true; }
        bool underWay() {
            const std::lock_guard lock(m);
            return !done;
        }

      private:
        friend class ListReader;
        std::atomic<bool> cancelled{false};
        std::mutex m;
        std::condition_variable cv;
        std::deque<RowStore> chunks;
        bool done = false;
        QString error;
        std::exception_ptr firstFailure;
        bool firstReady = false;
        std::function<void()> notify;
    };

    ListReader(ConnectionSettings settings, std::function<void(Connection&)> signIn);
    ~ListReader();  // cancels what it reads and waits for the step under way
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    // Reads the first rows and returns with them (throws what reading them threw); the rest
    // follow in steps of `step` rows. A reader reads one list at a time.
    std::shared_ptr<Read> start(const QString& sql, const QVariantList& values, int firstRows,
                                int step, std::function<void()> notify);
    // Still producing rows for a read (one whose rows are all in only ends its transaction).
    bool busy() const;
    // The server process of the reader's connection, to stop what it works on for a read
    // no longer wanted (0 before the first read).
    int serverPid() const { return pid_; }

  private:
    struct Job {
        std::shared_ptr<Read> read;
        QString sql;
        QVariantList values;
        int firstRows = 0;
        int step = 0;
    };
    void run();
    void readList(Connection& c, const Job& job);

    ConnectionSettings settings_;
    std::function<void(Connection&)> signIn_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    std::atomic<int> pid_{0};
    int pidFor_ = -1;  // the connection's generation pid_ was read for
    std::shared_ptr<Read> current_;
    std::thread thread_;
};

}  // namespace korvel
