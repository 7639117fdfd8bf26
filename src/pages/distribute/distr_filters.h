#pragma once

#include <QString>
#include <array>

namespace korvel {

// The three lists of the distribution page, in the order of rgrpDistIpra.
struct DistrFilter {
    QString caption;
    QString sql;
    QString condition;  // the filter's WHERE condition alone, for the composed list
    QString empty;      // what the list says when it holds no IPRA
};

inline const std::array<DistrFilter, 3>& distrFilters() {
    static const std::array<DistrFilter, 3> filters{{
        {u"Показать все "_qs,
         u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo order by prgdt"_qs,
         QString(), u"ИПРА ещё не загружены"_qs},
        {u"Показать только нераспределенные"_qs,
         u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo where resp_mo_id is "
         "null and not closed order by prgdt"_qs,
         u"resp_mo_id is null and not closed"_qs, u"Все ИПРА распределены"_qs},
        {u"Показать только распределенные"_qs,
         u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo where not resp_mo_id "
         "is null order by prgdt"_qs,
         u"not resp_mo_id is null"_qs, u"Ни одна ИПРА ещё не распределена"_qs},
    }};
    return filters;
}

// The page opens on the undistributed IPRAs.
inline constexpr int kDefaultDistrFilter = 1;

}  // namespace korvel
