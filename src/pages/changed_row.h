#pragma once

#include "platform/dialogs.h"

namespace korvel {

// A write that names the row as the user saw it found the row changed or gone since, and
// wrote nothing. The caller shows the data afresh after telling the user.
inline const QString& ChangedRowText() {
    static const QString text = u"Запись изменена другим пользователем"_qs;
    return text;
}

inline void RefuseChangedRow(QWidget* parent) {
    Dialogs::refuse(parent, ChangedRowText());
}

}  // namespace korvel
