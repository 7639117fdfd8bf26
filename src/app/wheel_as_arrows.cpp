#include "app/wheel_as_arrows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace korvel {

bool WheelAsArrows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int dy = wheel->angleDelta().y();
    // Horizontal scrolling and the empty begin/end events of touchpads are left alone.
    if (dy == 0)
        return false;
    // The key goes where typing goes, like the wheel message it replaces.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = qobject_cast<QWidget*>(watched);
    if (!target)
        return false;
    QKeyEvent key(QEvent::KeyPress, dy > 0 ? Qt::Key_Up : Qt::Key_Down, wheel->modifiers());
    QCoreApplication::sendEvent(target, &key);
    return true;
}

}  // namespace korvel
