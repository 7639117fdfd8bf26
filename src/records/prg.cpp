#include "records/prg.h"

#include "records/event_detail.h"

namespace korvel {

// Out of line so that prg.h needs only a declaration of TEventDetail.
TPRG::TPRG() = default;
TPRG::~TPRG() = default;
TPRG::TPRG(TPRG&&) noexcept = default;
TPRG& TPRG::operator=(TPRG&&) noexcept = default;

}  // namespace korvel
