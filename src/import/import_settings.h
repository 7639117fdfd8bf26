#pragma once

#include "import/read_limits.h"

namespace korvel {

// How an import run treats its files, beyond the file list.
struct ImportSettings {
    IpraReadLimits limits;
    int waitSeconds = 0;  // for another run to end before this one starts
};

}  // namespace korvel
