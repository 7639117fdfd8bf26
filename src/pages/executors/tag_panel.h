#pragma once

#include <QFrame>

namespace korvel {

// A panel that keeps one number for its page, as the edit panels keep the
// id of the record being edited (0 while a new one is being added).
class TagPanel : public QFrame {
    Q_OBJECT
  public:
    using QFrame::QFrame;

    int Tag = 0;
};

}  // namespace korvel
