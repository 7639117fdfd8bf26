/*
 * Reads and resets the kernel's peak memory counter for this process through /proc.
 */
#include "distribution/peak_memory.h"

#include <QFile>

namespace korvel::bench {

qint64 PeakResidentKiB() {
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // An empty line means the end of the file. "VmHWM:" is six characters long, so "VmHWM: 2048
    // kB" gives 2048.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

bool ResetPeakResident() {
    QFile refs(u"/proc/self/clear_refs"_qs);
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace korvel::bench
