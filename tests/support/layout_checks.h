#pragma once

#include <QRect>
#include <QStringList>

class QWidget;

namespace korvel::test {

// What a user would see wrong on a laid-out screen, as readable lines naming the widget:
// - a visible label, button, check box, radio button, edit, combo or tab that does not show
//   its text whole (a word-wrapping label counts when it is tall enough for its lines; a cut
//   text counts when its hint holds the whole text);
// - a grid column narrower than its title, or a column of key data (an IPRA number, a date,
//   a СНИЛС) narrower than one of its visible values;
// - two visible sibling widgets that overlap, or a widget that runs outside its parent.
// Widgets marked floating (property "floating" true: a panel placed over the others on
// purpose) are checked inside but not against their siblings.
QStringList layoutProblems(const QWidget* root);

// Where a widget lies in the coordinates of one of its ancestors.
QRect rectIn(const QWidget* widget, const QWidget* ancestor);

}  // namespace korvel::test
