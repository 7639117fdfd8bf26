/*
 * Parses the kernel's status text of the running process for one memory figure.
 */
#include "peak_memory.h"

#include <QFile>
#include <QRegularExpression>

namespace korvel::bench {

qint64 PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The group captures the digits alone: "VmHWM: 5120 kB" gives 5120.
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

}  // namespace korvel::bench
