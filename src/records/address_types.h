#pragma once

#include <QString>

namespace korvel {

// The label of an address type code (k_address.atype); empty for a code
// the documents do not define.
inline QString addressTypeLabel(int atype) {
    switch (atype) {
        case 1:
            return QStringLiteral("Адрес места жительства");
        case 2:
            return QStringLiteral("Адрес места пребывания (при отсутствии места жительства)");
        case 3:
            return QStringLiteral(
                "Адрес фактического проживания (при отсутствии места жительства)");
        case 5:
            return QStringLiteral("Адрес места постоянной регистрации");
        default:
            return {};
    }
}

}  // namespace korvel
