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

}  // namespace korvel::bench
