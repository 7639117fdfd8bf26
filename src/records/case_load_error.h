#pragma once

#include "data/errors.h"

namespace korvel {

// A case cannot be loaded because its programme row or its owner is missing from the
// database; the text says which, for the message box of the action.
class CaseLoadError : public Error {
  public:
    using Error::Error;
};

}  // namespace korvel
