#pragma once

#include <QString>

namespace korvel {

// The words a report prints for a state, the same as the colours tell on screen.
inline QString EventStateName(int state) {
    switch (state) {
        case 0:
            return u"Вводится"_qs;
        case 1:
            return u"Возвращено"_qs;
        case 2:
            return u"Отправлено"_qs;
        case 3:
            return u"Принято"_qs;
        default:
            return QString::number(state);
    }
}

// IPRA states of kv_ipra_mo.
inline QString IpraStateName(int state) {
    switch (state) {
        case 1:
            return u"В работе"_qs;
        case 2:
            return u"Есть возвращённые"_qs;
        case 3:
            return u"На проверке"_qs;
        case 4:
            return u"Принято"_qs;
        default:
            return QString::number(state);
    }
}

}  // namespace korvel
