#pragma once

#include <QtGlobal>

namespace korvel::test {

// The suite runs on a faked clock (libfaketime, scripts/test.sh --at) as well as the real one.
// Set ahead of the real clock, libfaketime keeps the server's statement timer from firing
// until the lock the statement waits on goes; the tests of that timeout skip faked runs.
inline bool ClockIsFaked() {
    return !qEnvironmentVariableIsEmpty("FAKETIME");
}

}  // namespace korvel::test
