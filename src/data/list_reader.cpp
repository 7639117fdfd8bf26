/*
 * Hands a long list over between two threads: start() queues a job and sleeps until the reader's
 * thread has the first rows or an error, and take() later picks up the rest chunk by chunk. run()
 * is that thread; it serves the jobs in order over one Connection and calls readList() for each.
 * m_ guards the queue, quit_ and current_, while each Read has its own mutex for its chunks and
 * end state. busy() takes the Read's mutex while holding m_, so code holding a Read's mutex must
 * never lock m_.
 */
#include "data/list_reader.h"

#include "data/bulk_fetch.h"
#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvel {

namespace {

// Ends the transaction however the read ends; a lost connection has ended it already.
class RollbackOnExit {
  public:
    explicit RollbackOnExit(Connection& c) : c_(c) {}
    ~RollbackOnExit() {
        try {
            // A throw leaving a destructor would end the program, above all while a read's own
            // error is unwinding, so a DbError stops here.
            c_.rollback();
        } catch (const DbError&) {
        }
    }
    RollbackOnExit(const RollbackOnExit&) = delete;
    RollbackOnExit& operator=(const RollbackOnExit&) = delete;

  private:
    Connection& c_;
};

}  // namespace

ListReader::Taken ListReader::Read::take(RowStore& rows, QString& failure, bool wait) {
    std::unique_lock lock(m);
    if (wait)
        cv.wait(lock, [this] { return !chunks.empty() || done; });
    // Chunks go out before done is looked at, so rows read ahead of a failure are still delivered
    // and End comes once, after the last of them.
    if (!chunks.empty()) {
        rows = std::move(chunks.front());
        chunks.pop_front();
        return Taken::Rows;
    }
    if (!done)
        return Taken::NotYet;
    failure = error;
    return Taken::End;
}

// The thread starts inside the initialiser list and uses the mutex, the queue and the settings at
// once; thread_ must therefore stay the last member declared.
ListReader::ListReader(ConnectionSettings settings, std::function<void(Connection&)> signIn)
    : settings_(std::move(settings)), signIn_(std::move(signIn)), thread_([this] { run(); }) {}

ListReader::~ListReader() {
    {
        // Set under the lock, or the thread could test quit_, miss the wake-up and sleep on. The
        // cancel is only a flag that readList() looks at between fetches, so join() may wait for
        // one whole statement.
        const std::lock_guard lock(m_);
        quit_ = true;
        if (current_)
            current_->cancel();
    }
    cv_.notify_all();
    thread_.join();
}

std::shared_ptr<ListReader::Read> ListReader::start(const QString& sql, const QVariantList& values,
                                                    int firstRows, int step,
                                                    std::function<void()> notify) {
    auto read = std::make_shared<Read>();
    read->notify = std::move(notify);
    {
        const std::lock_guard lock(m_);
        jobs_.push_back({read, sql, values, firstRows, step});
    }
    cv_.notify_all();
    std::unique_lock lock(read->m);
    // firstReady comes with success and failure alike. After it the reader's thread no longer
    // writes columns, isBit, first and more, so the caller may use them without the lock.
    read->cv.wait(lock, [&] { return read->firstReady; });
    if (read->firstFailure)
        std::rethrow_exception(read->firstFailure);
    return read;
}

bool ListReader::busy() const {
    const std::lock_guard lock(m_);
    return !jobs_.empty() || (current_ && current_->underWay());
}

void ListReader::run() {
    std::unique_ptr<Connection> c;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            // Tested before the queue, so jobs still waiting at shutdown are not begun.
            if (quit_)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop, so busy() finds the job either queued or
            // current, with no gap between.
            current_ = job.read;
        }
        Read& read = *job.read;
        try {
            if (!c) {
                c = std::make_unique<Connection>(settings_);
                c->setAfterOpen(signIn_);
            }
            readList(*c, job);
        } catch (...) {
            QString text = u"Не удалось прочитать список"_qs;
            try {
                // Thrown again to sort it by type: a DbError brings its own text, another
                // std::exception adds its what(), anything else keeps the general text.
                throw;
            } catch (const DbError& e) {
                text = e.text();
            } catch (const std::exception& e) {
                text += u": "_qs + QString::fromLocal8Bit(e.what());
            }
            {
                const std::lock_guard lock(read.m);
                if (!read.firstReady) {
                    // The inner handlers have ended, so this is again the exception from
                    // readList(); start() rethrows it in the caller's thread with its type kept.
                    read.firstFailure = std::current_exception();
                    read.firstReady = true;
                } else {
                    read.error = text;
                }
                read.done = true;
            }
            read.cv.notify_all();
            if (read.notify)
                read.notify();
        }
        {
            const std::lock_guard lock(m_);
            current_.reset();
        }
    }
    c.reset();  // the connection ends in the thread it was made in
}

void ListReader::readList(Connection& c, const Job& job) {
    Read& read = *job.read;
    c.ensureOpen();
    // The process number is asked for once per connection generation, since a reopened connection
    // has another server process.
    if (pidFor_ != c.generation()) {
        QSqlQuery q = c.run(u"select pg_backend_pid()"_qs);
        pid_ = q.next() ? q.value(0).toInt() : 0;
        pidFor_ = c.generation();
    }
    c.beginTransaction();
    // Built only after the transaction has begun, so a failed begin rolls nothing back.
    const RollbackOnExit rollback(c);
    // Both cursors see one snapshot, so the rest continues the first rows exactly.
    c.run(u"set transaction isolation level repeatable read, read only"_qs).finish();
    c.run(u"declare korvel_first no scroll cursor for "_qs + job.sql, job.values).finish();
    {
        QSqlQuery q = c.run(u"fetch forward %1 from korvel_first"_qs.arg(job.firstRows));
        read.columns.clear();
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            read.columns.append(rec.fieldName(i));
        read.isBit = bitColumns(rec);
        read.first.reset(int(read.columns.size()));
        appendResult(q, read.first, read.isBit);
        q.finish();
    }
    // A full batch means there may be more: with firstRows 500, 499 rows are the whole list, while
    // exactly 500 lead to a second cursor that may find nothing.
    read.more = read.first.rowCount() == size_t(job.firstRows);
    {
        const std::lock_guard lock(read.m);
        read.firstReady = true;
        read.done = !read.more;
    }
    read.cv.notify_all();
    if (!read.more)
        return;
    // The rest planned for the whole result: the server sorts once instead of walking an
    // index row by row. Its first step waits for that sort; the window does not.
    c.run(u"set local cursor_tuple_fraction = 1"_qs).finish();
    // The plan is made at the declare, so the setting above must come before it.
    c.run(u"declare korvel_rest no scroll cursor for "_qs + job.sql, job.values).finish();
    c.run(u"move forward %1 in korvel_rest"_qs.arg(job.firstRows)).finish();
    bool more = true;
    while (more && !read.cancelled) {
        RowStore chunk;
        chunk.reset(int(read.columns.size()));
        QSqlQuery q = c.run(u"fetch forward %1 from korvel_rest"_qs.arg(job.step));
        appendResult(q, chunk, read.isBit);
        q.finish();
        // A short step is the last. With 500 first rows and steps of 10000, a list of 25500 ends
        // on a step of 5000; one of 20500 needs a third, empty fetch, which queues no chunk.
        more = chunk.rowCount() == size_t(job.step);
        {
            const std::lock_guard lock(read.m);
            if (chunk.rowCount() > 0)
                read.chunks.push_back(std::move(chunk));
            read.done = !more || read.cancelled;
        }
        read.cv.notify_all();
        // Called with read.m released, so that the receiver can call take() without blocking on
        // this thread.
        if (read.notify && !read.cancelled)
            read.notify();
    }
    {
        // A cancel seen by the loop's own condition leaves done false; without this underWay()
        // would stay true.
        const std::lock_guard lock(read.m);
        read.done = true;
    }
}

}  // namespace korvel
