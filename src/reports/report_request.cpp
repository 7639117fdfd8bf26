/*
 * Holds a report request to what the viewer may ask for and to what a report needs, and puts its
 * period and kind into words. RestrictedToViewer returns a changed copy, while CheckRequest
 * changes nothing and throws at the first thing amiss. Neither calls the other, so a request that
 * passes one of them still has to go through the other.
 */
#include "reports/report_request.h"

#include "data/errors.h"
#include "records/event_types.h"
#include "records/org.h"

namespace korvel {

bool MayMakeReports(int level) {
    return level == 0 || level == 5 || level == 8 || level == 10;
}

ReportRequest RestrictedToViewer(ReportRequest request, const TOrg& viewer) {
    if (!MayMakeReports(viewer.lvl))
        throw Error(u"Отчёты недоступны для уровня доступа %1"_qs.arg(viewer.lvl));
    // With viewer.id 7, an orgId of 0 or 7 comes out as 7 and 9 throws; 0 must be replaced here,
    // since it would otherwise stand for every organisation.
    if (viewer.lvl == 0) {
        if (request.orgId != 0 && request.orgId != viewer.id)
            throw Error(u"Отчёт доступен только по своей организации"_qs);
        request.orgId = viewer.id;
    }
    return request;
}

bool IsGroupCode(int code) {
    return PageOfType(code) >= 0;
}

void CheckRequest(const ReportRequest& request) {
    if (request.kind == ReportKind::Sheet) {
        if (request.prgId <= 0)
            throw Error(u"Не выбрана ИПРА"_qs);
        // A sheet returns before the period and group are looked at, so those may stay unset.
        return;
    }
    if (!request.from.isValid() || !request.to.isValid())
        throw Error(u"Не задан период отчёта"_qs);
    // Equal dates pass and make a period of one day.
    if (request.from > request.to)
        throw Error(u"Начало периода позже его окончания"_qs);
    if (request.group != 0 && !IsGroupCode(request.group))
        throw Error(u"Нет группы мероприятий с кодом %1 (есть 2, 3, 4, 99)"_qs.arg(request.group));
}

QString PeriodLine(const ReportRequest& request) {
    if (request.kind == ReportKind::Sheet)
        return {};
    const QString from = request.from.toString(u"dd.MM.yyyy"_qs);
    const QString to = request.to.toString(u"dd.MM.yyyy"_qs);
    return request.basis == PeriodBasis::Issued
               ? u"ИПРА выданы с %1 по %2"_qs.arg(from, to)
               : u"ИПРА со сроком окончания с %1 по %2"_qs.arg(from, to);
}

QString KindWord(ReportKind kind) {
    switch (kind) {
        case ReportKind::Summary:
            return u"summary"_qs;
        case ReportKind::Overdue:
            return u"overdue"_qs;
        case ReportKind::Sheet:
            return u"sheet"_qs;
        case ReportKind::Results:
            return u"results"_qs;
    }
    return {};
}

// The match is exact, so "Summary" finds nothing. A new kind has to go into this list as well as
// into KindWord, or its word could be written but not read back.
std::optional<ReportKind> KindOfWord(const QString& word) {
    for (ReportKind k :
         {ReportKind::Summary, ReportKind::Overdue, ReportKind::Sheet, ReportKind::Results})
        if (KindWord(k) == word)
            return k;
    return std::nullopt;
}

}  // namespace korvel
