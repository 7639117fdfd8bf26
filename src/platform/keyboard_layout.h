#pragma once

#include <QString>

namespace korvel {

// Windows keyboard layout identifiers the program asks for.
inline const QString kRussianLayout = u"00000419"_qs;
inline const QString kUsEnglishLayout = u"00000409"_qs;

// Makes the layout active for typing, when the user has it; does nothing
// where the platform offers no way (Wayland, offscreen) or no such layout.
void activateKeyboardLayout(const QString& layoutId);

}  // namespace korvel
