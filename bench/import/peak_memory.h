#pragma once

#include <QtGlobal>

namespace korvel::bench {

// The process's peak resident memory (Linux: VmHWM), in KiB; 0 where it cannot be read.
qint64 PeakResidentKiB();

}  // namespace korvel::bench
