/*
 * Turns off the terminal's echo of typed input for the lifetime of an object. The constructor
 * saves the current mode before changing it, and the destructor puts it back if active_ says the
 * change succeeded.
 */
#include "platform/terminal_echo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace korvel {

#ifdef _WIN32

TerminalEchoOff::TerminalEchoOff() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when input is redirected from a file or pipe; the mode is then left
    // alone.
    if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode))
        return;
    saved_ = mode;
    active_ = SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
}

TerminalEchoOff::~TerminalEchoOff() {
    if (active_)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), DWORD(saved_));
}

#else

namespace {
termios savedState;
}

TerminalEchoOff::TerminalEchoOff() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedState) != 0)
        return;
    termios hidden = savedState;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    hidden.c_lflag |= ECHONL;  // the Enter that ends the password still moves to a new line
    // TCSAFLUSH also discards input typed but not yet read.
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
}

TerminalEchoOff::~TerminalEchoOff() {
    if (active_)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedState);
}

#endif

}  // namespace korvel
