#pragma once

#include <QFont>

class QWidget;

namespace korvel {

// One font scheme for the whole program: a regular body font for data, values and
// messages, sized from the platform's own font (so that the system's text size and the
// screen's scale carry over), the same in panels, grids, menus and message boxes; bold
// for captions only.

// Sets the application's font; running it again (a second sign-in) changes nothing.
void ApplyFontScheme();

// The body font of the scheme.
QFont BodyFont();

// The heading over the pages (the signed-in organisation): larger, bold and italic.
QFont HeadingFont();

// Every caption under `root` in bold: the labels that say what a value is (they show
// fixed text, and are not selectable as values are) and the group boxes' titles. Labels
// that carry a font of their own keep it.
void MarkCaptions(QWidget* root);

}  // namespace korvel
