#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korvel {

// Why no window can be opened here, in one line; empty when one may be (whether it can is
// then known only by trying, see WindowSystemGuard). platformChosen: the window system was
// named on the command line (-platform).
QString missingDisplay(const QProcessEnvironment& env, bool platformChosen);

// Held while the QApplication is constructed: when Qt cannot reach the window system there
// (it would abort the process), says so in one line on standard error and ends the process
// with status 1. Qt's own messages of that moment are passed on once the window system is up.
class WindowSystemGuard {
  public:
    WindowSystemGuard();
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;
    void release();  // the window system is up

  private:
    bool held_ = true;
};

}  // namespace korvel
