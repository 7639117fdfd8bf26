#pragma once

#include <QString>
#include <array>

namespace korvel {

// The four event types in the order of the execution page's tabs: a type's page index is
// its position here (2 → 0, 3 → 1, 4 → 2, 99 → 3), and back.
inline constexpr std::array<int, 4> kEventTypes = {2, 3, 4, 99};

// The page index of a type code, -1 for a code outside the four.
constexpr int PageOfType(int type) {
    for (int page = 0; page < int(kEventTypes.size()); ++page)
        if (kEventTypes[size_t(page)] == type)
            return page;
    return -1;
}

// The type code of a page index, 0 outside the four pages.
constexpr int TypeOfPage(int page) {
    return page >= 0 && page < int(kEventTypes.size()) ? kEventTypes[size_t(page)] : 0;
}

// The tab caption of a page index.
inline QString TypeCaption(int page) {
    switch (page) {
        case 0:
            return u"Медицинская реабилитация"_qs;
        case 1:
            return u"Реконструктивная хирургия"_qs;
        case 2:
            return u"Протезирование, ортезирование"_qs;
        case 3:
            return u"Санаторно-курортное лечение"_qs;
        default:
            return {};
    }
}

}  // namespace korvel
