#pragma once

#include "platform/dialogs.h"

#include <QTextStream>

namespace korvel::bench {

// A page that meets an error shows a message box, and in a benchmark nobody is
// there to close it: the run would wait for ever, holding the machine's timing
// lock. While this lives, every message box is recorded and closed at once (a
// question as answered «Нет»), and the run says at its end what was shown.
class UnseenDialogs {
  public:
    // Prints each message box shown; true when there was none.
    bool noneShown(QTextStream& out) const;

  private:
    DialogScript script_;
};

}  // namespace korvel::bench
