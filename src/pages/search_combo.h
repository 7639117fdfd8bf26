#pragma once

class QComboBox;

namespace korvel {

// A pick list of long names (organisations) that can be searched by typing: any part of a
// name, in any letter case, offers the names that contain it. Only a name of the list is
// ever chosen: a typed text that names none goes back to the choice when the field is left.
// A choice made this way is announced as `activated`, like a pick from the list.
void SearchByTyping(QComboBox* combo);

}  // namespace korvel
