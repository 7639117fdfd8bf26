/*
 * Derives from a user's level, and where needed the event's state, what the editor allows, which
 * state it stores and how its buttons and questions read. The functions keep no state, and levels
 * without a case of their own get the default answer.
 */
#include "pages/orgipra/editor_rights.h"

namespace korvel {

bool MayEditEvent(int level, QStringView stateText) {
    switch (level) {
        case 0:
            // Compared as text, so the empty state of a new event needs no conversion to a number.
            return stateText.isEmpty() || stateText == u"0" || stateText == u"1";
        case 8:
            return stateText == u"2";
        case 10:
            return true;
        default:
            return false;
    }
}

bool ModeBoxesEnabled(int level, bool editorEnabled) {
    return editorEnabled && level >= 5;
}

int ClosingState(int level) {
    switch (level) {
        case 0:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
    }
}

bool ReturnsEvent(int level, int state) {
    return level == 8 && state == 2;
}

int SavedState(int level, int state) {
    // Level 8 saving state 2 stores 1; level 10 saving state 2 keeps 2.
    return ReturnsEvent(level, state) ? 1 : state;
}

bool MayDeleteEvent(int level) {
    // Looks at the level only; whether the event can be edited at all is answered by MayEditEvent.
    return level != 8;
}

const char16_t* SaveCaption(int level) {
    return level == 8 ? u"Отклонить" : u"Сохранить";
}

const char16_t* CloseCaption(int level) {
    return level == 8 ? u"Принять" : u"Закрыть/отправить";
}

const char16_t* SaveQuestion(int level) {
    return level == 8 ? u"Вернуть мероприятие организации?" : u"Сохранить мероприятие?";
}

const char16_t* CloseQuestion(int level) {
    switch (level) {
        case 0:
            return u"Отправить мероприятие на проверку?";
        case 8:
            return u"Принять мероприятие?";
        default:
            return u"Сохранить мероприятие и открыть его организации для изменений?";
    }
}

}  // namespace korvel
