#pragma once

#include <QString>
#include <QWidget>
#include <cmath>

namespace korvel {

// Small helpers for building pages with designed places and applying the
// main window's layout rules.

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Every layout rule rounds to the nearest whole number, a half to the even
// neighbour (nearbyint under the default rounding mode).
inline int roundEven(double v) {
    return int(std::nearbyint(v));
}

inline int rightOf(const QWidget* w) {
    return w->x() + w->width();
}
inline int bottomOf(const QWidget* w) {
    return w->y() + w->height();
}

}  // namespace korvel
