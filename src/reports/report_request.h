#pragma once

#include "data/days.h"

#include <QDate>
#include <QString>
#include <optional>

namespace korvel {

class TOrg;

enum class ReportKind { Summary, Overdue, Sheet, Results };

// Which date of an IPRA the period is about: the day it was issued, or its end date.
enum class PeriodBasis { Issued, Ending };

// What a user asks for. orgId and group 0 mean every organisation and every group of
// measures; prgId names the IPRA of an execution sheet.
struct ReportRequest {
    ReportKind kind = ReportKind::Summary;
    QDate from;
    QDate to;
    PeriodBasis basis = PeriodBasis::Issued;
    int orgId = 0;
    int group = 0;
    int prgId = 0;
};

// What a report is made against besides the request: the day that counts as today and the
// alert period in whole months (k_vars 'AlertPeriod').
struct ReportContext {
    Day today = 0;
    int alertPeriod = 0;
    QString organisation;  // the signed-in organisation, for the heading
};

// The levels that may make reports: 5, 8 and 10 for any organisation, 0 for its own only.
bool MayMakeReports(int level);

// The request as the signed-in organisation may make it: level 0 is held to its own
// organisation. Throws Error with the text to show when the level makes no reports or the
// request names another organisation than a level 0 login's own.
ReportRequest RestrictedToViewer(ReportRequest request, const TOrg& viewer);

// Checks what every request needs (a period whose start is not after its end, a known
// group, an IPRA for a sheet); throws Error with the text to show.
void CheckRequest(const ReportRequest& request);

// The codes of the four groups of measures, and 0 for none.
bool IsGroupCode(int code);

// "ИПРА выданы с 01.01.2026 по 31.12.2026", or by the end date.
QString PeriodLine(const ReportRequest& request);

// The command-line and file-name word of a report kind, and back.
QString KindWord(ReportKind kind);
std::optional<ReportKind> KindOfWord(const QString& word);

}  // namespace korvel
