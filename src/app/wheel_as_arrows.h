#pragma once

#include <QObject>

namespace korvel {

// Installed on the application: a turn of the mouse wheel acts as the Up
// (away from the user) or Down arrow key, one key per wheel event, so a grid
// moves its current row instead of scrolling.
class WheelAsArrows : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korvel
