/*
 * Takes an exclusive flock on the file in the constructor, waiting as long as another process
 * holds it, and gives it up when the destructor closes the descriptor.
 */
#include "common/bench_lock.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace korvel::bench {

BenchLock::BenchLock() {
    const QString path = qEnvironmentVariable("KORVEL_BENCH_LOCK");
    if (path.isEmpty())
        return;
#ifdef Q_OS_UNIX
    QTextStream out(stdout);
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which could hold
    // the lock past the destructor.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::runtime_error("cannot open the benchmark lock " + path.toStdString());
    out << "Waiting for the benchmark lock " << path << '\n';
    // Flushed before flock can block, so that the wait is visible.
    out.flush();
    if (::flock(fd_, LOCK_EX) != 0)
        throw std::runtime_error("cannot take the benchmark lock");
    out << "Holding the benchmark lock\n";
#else
    throw std::runtime_error("KORVEL_BENCH_LOCK needs flock(2)");
#endif
}

BenchLock::~BenchLock() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

}  // namespace korvel::bench
