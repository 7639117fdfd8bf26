#pragma once

#include "reports/report_request.h"

#include <QString>

namespace korvel {

// The one statement of each report. Every figure is counted on the server; the program only
// turns codes into words. Parameters: :from, :to (the period), :org and :grp (0 for all),
// :today; the list also :alert_period, the alert period in whole months;
// the sheet :prgid and :org.
QString SummarySql(PeriodBasis basis);
QString OverdueSql(PeriodBasis basis);
QString ResultsSql(PeriodBasis basis);
QString SheetSql();

// The charts: IPRAs per responsible organisation and state (:from, :to, :org), and IPRAs
// ending per month from :from up to (not including) :after (:org).
QString StatesChartSql(PeriodBasis basis);
QString MonthsChartSql();

}  // namespace korvel
