#pragma once

#include "records/prg.h"

#include <QString>

namespace korvel {

// Why a record read from a file must not be stored: it has no identifier (nothing to find
// it by again) or no owner (the file had no owner's surname). Empty when it may be stored.
QString WhyNotStorable(const TPRG& record);

}  // namespace korvel
