#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvel::bench {

// A program run to its end, with what the system counted for it alone.
struct ChildRun {
    int exitCode = -1;   // -1 when it did not end normally
    double seconds = 0;  // wall time from start to end
    qint64 peakKiB = 0;  // its peak resident memory (the system's maxrss of that child)
    QByteArray output;   // its standard output
};

// Standard error is the caller's, or dropped when `quiet`.
ChildRun RunChild(const QString& program, const QStringList& arguments, bool quiet = false);

// While it lives, programs started connect as the cluster's shared account (KORVEL_APP_USER),
// which row-level security holds as it holds a desk, instead of the superuser the benchmark
// itself makes its databases with.
class AsSharedAccount {
  public:
    AsSharedAccount();
    ~AsSharedAccount();
    AsSharedAccount(const AsSharedAccount&) = delete;
    AsSharedAccount& operator=(const AsSharedAccount&) = delete;

  private:
    QByteArray user_;
    QByteArray password_;
};

}  // namespace korvel::bench
