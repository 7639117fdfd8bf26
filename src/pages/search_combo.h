#pragma once

class QComboBox;

namespace korvel {

// A pick list of long names (organisations) that can be searched by typing: any part of a
// name, in any letter case, offers the names that contain it. Only a name of the list is
// ever chosen: a text typed and left (or ended with Enter) chooses the name it is whole, or
// the only name that contains it; one that names none, or several, goes back to the choice.
// A choice made this way is announced as `activated`, like a pick from the list.
void SearchByTyping(QComboBox* combo);

// Takes the search away again: the combo is a plain pick list, ready to be made a field of
// free text (which keeps what is typed) or searchable once more.
void StopSearchByTyping(QComboBox* combo);

bool IsSearchedByTyping(const QComboBox* combo);

}  // namespace korvel
