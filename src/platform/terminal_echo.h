#pragma once

namespace korvel {

// While it lives, what is typed on the terminal of standard input is not shown (a password
// read by a command). Does nothing when standard input is not a terminal (a pipe, a file).
class TerminalEchoOff {
  public:
    TerminalEchoOff();
    ~TerminalEchoOff();
    TerminalEchoOff(const TerminalEchoOff&) = delete;
    TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

    // Whether standard input is a terminal (and so what is typed was hidden).
    bool active() const { return active_; }

  private:
    bool active_ = false;
    unsigned long saved_ = 0;
};

}  // namespace korvel
