#pragma once

#include <QString>

namespace korvel {

// An error of the operating system as the user reads it: Russian words for the errors a
// file run meets, then the system's own text in brackets («нет прав доступа (сообщение
// системы: Permission denied)»). `code` is an errno value.
QString SystemErrorText(int code);
// The same for a text of the system without a code (Qt's, Windows').
QString SystemErrorText(const QString& systemText);

}  // namespace korvel
