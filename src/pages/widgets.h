#pragma once

#include <QString>
#include <QWidget>

namespace korvel {

// The object name a control is found by (its name in the rules and the tests).

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace korvel
