#pragma once

#include "reports/report_request.h"

#include <QString>

namespace korvel {

// The one statement of each report. Every figure is counted on the server; the program only
// turns codes into words. Parameters: :from, :to (the period), :org and :grp (0 for all),
// :today; the list also :alert_from and :alert_to, the days of the alert period around today;
// the sheet :prgid and :org.
QString SummarySql(PeriodBasis basis);
QString OverdueSql(PeriodBasis basis);
QString ResultsSql(PeriodBasis basis);
QString SheetSql();

}  // namespace korvel
