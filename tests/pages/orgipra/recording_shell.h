#pragma once

#include "pages/page.h"

#include <map>
#include <vector>

namespace korvel::test {

// A main window stand-in for page tests: keeps what the page hands over and runs it on
// demand, set-ups in their fixed order.
class RecordingShell : public Shell {
  public:
    void addSetUp(SetUpStep step, std::function<void()> setUp) override {
        setUps[step].push_back(std::move(setUp));
    }
    void addTearDown(std::function<void()> tearDown) override {
        tearDowns.push_back(std::move(tearDown));
    }
    void runSetUps() {
        for (auto& [step, list] : setUps)
            for (auto& f : list)
                f();
    }
    void runTearDowns() {
        for (auto& f : tearDowns)
            f();
    }

    std::map<SetUpStep, std::vector<std::function<void()>>> setUps;
    std::vector<std::function<void()>> tearDowns;
};

}  // namespace korvel::test
