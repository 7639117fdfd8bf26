#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QScrollArea;
class QWidget;

namespace korvel {

// A panel that may be taller than the room the window leaves it, in a frameless scroll area
// that scrolls up and down and gives the panel its own width.
QScrollArea* scrolling(QWidget* content, const QString& name);

// Every word-wrapping label under `root` stays as high as its lines need at its width.
void keepWrappedLabelsWhole(QWidget* root);

// A combo whose items may be very long (organisation names): it takes its width from the
// layout, not from its longest item, and every item, the chosen one included, is read whole
// in its hint.
void fitLongItems(QComboBox* combo);

// A person's name shown large on yellow, wrapping when it is long, selectable.
QLabel* personNameLabel(QWidget* parent, const QString& objectName);

}  // namespace korvel
