/*
 * Keeps the single table of mark names and colours and turns state codes into its entries. IPRA
 * codes become a mark first and are then looked up; event codes have their own names but take
 * their colours from the IPRA states, so a change of colour in the table shows in both.
 */
#include "records/ipra_states.h"

namespace korvel {

const std::array<IpraMarkInfo, kIpraMarkCount>& ipraMarks() {
    static const std::array<IpraMarkInfo, kIpraMarkCount> marks{{
        {IpraMark::InWork, u"В работе"_qs, {250, 234, 180}},
        {IpraMark::Returned, u"Есть возвращённые"_qs, {255, 128, 64}},
        {IpraMark::InReview, u"На проверке"_qs, {133, 205, 129}},
        {IpraMark::Accepted, u"Принято"_qs, {184, 238, 245}},
        {IpraMark::Undistributed, u"Не распределена"_qs, {214, 214, 224}},
        {IpraMark::EndingSoon, u"Близок срок окончания"_qs, {255, 174, 201}},
        {IpraMark::Overdue, u"Просрочено"_qs, {235, 87, 87}},
        {IpraMark::Closed, u"Закрыта"_qs, {176, 176, 176}},
    }};
    return marks;
}

const IpraMarkInfo& ipraMarkInfo(IpraMark mark) {
    // The mark's number is the index, so the table must keep the enum's order: Overdue is 6 and
    // reads the seventh entry.
    return ipraMarks()[size_t(mark)];
}

std::optional<IpraMark> markOfIpraState(int state) {
    // Tested first because 5 - 1 is 4, which is Undistributed, not Closed.
    if (state == kClosedState)
        return IpraMark::Closed;
    if (state < 1 || state > 4)
        return std::nullopt;
    return IpraMark(state - 1);
}

QString IpraStateName(int state) {
    const std::optional<IpraMark> m = markOfIpraState(state);
    return m ? ipraMarkInfo(*m).name : QString::number(state);
}

std::optional<Rgb> IpraStateRgb(int state) {
    const std::optional<IpraMark> m = markOfIpraState(state);
    if (!m)
        return std::nullopt;
    return ipraMarkInfo(*m).colour;
}

QString EventStateName(int state) {
    static const std::array<QString, 4> names{u"Вводится"_qs, u"Возвращено"_qs, u"Отправлено"_qs,
                                              u"Принято"_qs};
    return state >= 0 && state < 4 ? names[size_t(state)] : QString::number(state);
}

std::optional<Rgb> EventStateRgb(int state) {
    // Without this limit, event state 4 would become IPRA state 5 and take the closed colour.
    if (state < 0 || state > 3)
        return std::nullopt;
    return IpraStateRgb(state + 1);
}

}  // namespace korvel
