#pragma once

#include "pages/page.h"

namespace korvel::test {

// For pages built alone, without a main window: their set-ups and
// tear-downs are not run.
struct NoShell : Shell {
    void addSetUp(SetUpStep, std::function<void()>) override {}
    void addTearDown(std::function<void()>) override {}
};

}  // namespace korvel::test
