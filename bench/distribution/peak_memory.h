#pragma once

#include <QtGlobal>

namespace korvel::bench {

// The process's peak resident memory (Linux: VmHWM), in KiB; 0 where it
// cannot be read.
qint64 PeakResidentKiB();
// Starts the peak afresh from what is resident now (Linux: clear_refs 5);
// false where the system does not allow it.
bool ResetPeakResident();

}  // namespace korvel::bench
