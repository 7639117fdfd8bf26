#include "records/deadline_alert.h"

#include "data/dm.h"
#include "records/event_detail.h"
#include "records/event_group.h"
#include "records/ipra_marks.h"
#include "records/org.h"
#include "records/query_read.h"

#include <cmath>

namespace korvel {

int WholeMonthsBetween(Day a, Day b) {
    return int(std::abs(double(a) - double(b)) / 30.4375);
}

bool WithinAlertPeriod(Day date, Day today, int period) {
    return WholeMonthsBetween(date, today) <= period;
}

DayRange AlertPeriodDays(Day today, int period) {
    // Walk out from a first guess to the last day the rule still admits; the rule is the same
    // either way round, so the range is symmetric.
    int k = int(double(period + 1) * 30.4375);
    while (k > 0 && !WithinAlertPeriod(today + k, today, period))
        --k;
    while (WithinAlertPeriod(today + k + 1, today, period))
        ++k;
    return {today - k, today + k};
}

Day Today() {
    return dayOfDate(QDate::currentDate());
}

namespace {

// The text is built from two integers only, so nothing from outside reaches the SQL.
int countEvents(const QString& condition, qint32 prgId, qint32 typeId) {
    Query& q = dm->adoqTmp;
    q.clearSql();
    q.addSql(u"select count(*) as cnt from k_evdt where "_qs + condition + u"prgid="_qs +
             QString::number(prgId) + u" and typeid="_qs + QString::number(typeId));
    QueryRead read(q);
    return read[u"cnt"_qs].asInteger();
}

bool GroupDeadlineAlert(const TEventGroup& group, int events, int returned) {
    // A group whose events have all been returned raises no alert, whatever its dates.
    if (events > 0 && events == returned)
        return false;
    return WithinAlertPeriod(group.periodTo, Today(), alertPeriod);
}

}  // namespace

bool TEventGroup::DeadlineAlert() const {
    return GroupDeadlineAlert(*this, countEvents(QString(), prgId, typeId),
                              countEvents(u"state=1 and "_qs, prgId, typeId));
}

bool TEventGroup::DeadlineAlert(const std::vector<std::unique_ptr<TEventDetail>>& loaded) const {
    int events = 0;
    int returned = 0;
    for (const auto& e : loaded) {
        if (e->prgId != prgId || e->typeId != typeId)
            continue;
        ++events;
        returned += e->state == 1;
    }
    return GroupDeadlineAlert(*this, events, returned);
}

std::optional<IpraMark> TEventGroup::DeadlineMark(
    const std::vector<std::unique_ptr<TEventDetail>>& loaded, Day today, int period) const {
    int events = 0;
    int returned = 0;
    int sent = 0;
    int accepted = 0;
    for (const auto& e : loaded) {
        if (e->prgId != prgId || e->typeId != typeId)
            continue;
        ++events;
        returned += e->state == 1;
        sent += e->state == 2;
        accepted += e->state == 3;
    }
    const int state = IpraStateOfEvents(events, returned, sent, accepted);
    if (Overdue(state, periodTo, today))
        return IpraMark::Overdue;
    if (EndingSoon(state, periodTo, today, period))
        return IpraMark::EndingSoon;
    return std::nullopt;
}

}  // namespace korvel
