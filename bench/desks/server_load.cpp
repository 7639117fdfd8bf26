/*
 * Watches the server from a thread of its own while the desks work: about once a second it counts
 * client connections, and at the end it divides the processor time used by the time elapsed.
 * Processor time comes from /proc, so it needs Linux and a server on the same machine. The figures
 * are meant to be read after stop(), which waits for the thread to finish them.
 */
#include "desks/server_load.h"

#include "data/connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace korvel::bench {

namespace {

// A parent of -1 marks a process that couldn't be read, so it never counts as the postmaster's
// child.
struct ProcStat {
    long long parent = -1;
    long long ownTicks = 0;     // utime + stime
    long long reapedTicks = 0;  // cutime + cstime: its children that have ended
};

// /proc/PID/stat: the fields after the command's closing parenthesis, state first.
ProcStat procStat(const QString& pid) {
    QFile f(u"/proc/"_qs + pid + u"/stat"_qs);
    ProcStat s;
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QByteArray text = f.readAll();
    // A command name may itself hold spaces or parentheses, hence the search for the last one.
    // Skipping it and the space makes fields[0] the state and fields[1] the parent.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return s;
    s.parent = fields[1].toLongLong();
    s.ownTicks = fields[11].toLongLong() + fields[12].toLongLong();
    s.reapedTicks = fields[13].toLongLong() + fields[14].toLongLong();
    return s;
}

// Everything the postmaster and its children have used so far.
long long serverTicks(long long postmaster) {
    const ProcStat p = procStat(QString::number(postmaster));
    // A backend that ends during the run moves from the children's own ticks to the postmaster's
    // reaped ones, so its work isn't lost.
    long long ticks = p.ownTicks + p.reapedTicks;
    const QStringList pids = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const ProcStat c = procStat(pid);
        if (c.parent == postmaster)
            ticks += c.ownTicks;
    }
    return ticks;
}

}  // namespace

ServerLoad::ServerLoad(const ConnectionSettings& superuser) : settings_(superuser) {
    thread_ = std::thread([this] { sample(); });
}

ServerLoad::~ServerLoad() {
    stop();
}

// May be called twice, as the destructor does after an explicit stop; joinable() makes the second
// call harmless.
void ServerLoad::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void ServerLoad::sample() {
    Connection c(settings_);
    try {
        c.open();
        long long postmaster = -1;
        {
            // The postmaster forks every backend, so the parent of this session's process is the
            // postmaster.
            QSqlQuery q = c.run(u"select pg_backend_pid()"_qs);
            if (q.next())
                postmaster = procStat(q.value(0).toString()).parent;
        }
#ifdef Q_OS_LINUX
        const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
#else
        // Zero skips the processor figure at the end; the connections are still counted.
        const double ticksPerSecond = 0;
#endif
        const long long startTicks = postmaster > 0 ? serverTicks(postmaster) : 0;
        QElapsedTimer wall;
        wall.start();
        while (!stop_) {
            QSqlQuery q = c.run(
                u"select count(*), count(*) filter (where state = 'active') - 1 from "
                "pg_stat_activity where backend_type = 'client backend'"_qs);
            if (q.next()) {
                // This session is a client backend too, and active while it asks, so one is taken
                // off both counts.
                const int all = q.value(0).toInt() - 1;  // without this one
                maxConnections_ = std::max(maxConnections_, all);
                maxActive_ = std::max(maxActive_, q.value(1).toInt());
                sumConnections_ += all;
                ++samples_;
            }
            // Waits in tenths of a second, so stop() isn't held up for a whole one.
            for (int i = 0; i < 10 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // At 100 ticks a second, 26,000 ticks over 130 s are 260 s of work, or 2 cores busy.
        if (postmaster > 0 && ticksPerSecond > 0)
            cpuCores_ = double(serverTicks(postmaster) - startTicks) / ticksPerSecond /
                        (double(wall.elapsed()) / 1000);
    } catch (const std::exception& e) {
        // An exception leaving a thread would end the whole program; this way the benchmark
        // carries on with whatever was sampled.
        qWarning("server load: %s", e.what());
    }
}

}  // namespace korvel::bench
