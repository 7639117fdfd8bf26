#pragma once

#include <QStringView>

namespace korvel {

// Who may do what in the event editor. Levels: 0 executing organisation, 5 distributor,
// 8 reviewer, 10 full access. An event's state text is the first three characters of the
// grid's state column: empty for a new event, else "0" recording, "1" returned, "2" closed
// and sent, "3" accepted.

// Whether the editor opens enabled: level 0 on a new, recording or returned event, level 8
// on a sent one, level 10 on any. Every other level only looks.
bool MayEditEvent(int level, QStringView stateText);

// Whether the mode check boxes (typed name, typed executor, other result) may be changed:
// only from level 5 up, and only while the editor is enabled.
bool ModeBoxesEnabled(int level, bool editorEnabled);

// The state "Закрыть/отправить" (level 0: 2, sent) or "Принять" (level 8: 3, accepted)
// moves an event to; 0 for any other level.
int ClosingState(int level);

// The state a save stores: the reviewer's save of a sent event returns it (1); otherwise
// the state is kept.
int SavedState(int level, int state);
// Whether a save is the reviewer's return of a sent event, which asks for its reason.
bool ReturnsEvent(int level, int state);

// The reviewer never deletes; the others may whenever they may edit.
bool MayDeleteEvent(int level);

// The caption of the save and close buttons for the level.
const char16_t* SaveCaption(int level);
const char16_t* CloseCaption(int level);

// The question each button asks, naming what it does at the level: the save (level 8: the
// return to the organisation) and the close (level 0: the sending for review, level 8: the
// acceptance, level 10: the event opened to its organisation again).
const char16_t* SaveQuestion(int level);
const char16_t* CloseQuestion(int level);
inline constexpr const char16_t* kDeleteEventQuestion = u"Удалить мероприятие?";

}  // namespace korvel
