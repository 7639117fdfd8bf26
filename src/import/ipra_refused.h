#pragma once

#include "data/errors.h"

namespace korvel {

// A value handler throws this when the file cannot be read by the IPRA rules (for example
// a value that arrives before the element that starts its object). The reader catches it
// and reports the file as refused with this text; the run goes on with the next file.
class IpraFileRefused : public Error {
  public:
    using Error::Error;
};

}  // namespace korvel
