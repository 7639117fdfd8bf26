#pragma once

#include "reports/report.h"
#include "reports/report_request.h"

namespace korvel {

class Connection;

// Runs the one statement of the requested report and lays its rows out as a Report. The
// request is taken as given: restrict it to the signed-in organisation first
// (RestrictedToViewer). Throws Error (DbError from the database) with the text to show.
Report BuildReport(Connection& connection, const ReportRequest& request,
                   const ReportContext& context);

// The alert period as the database holds it (k_vars 'AlertPeriod').
int ReadAlertPeriod(Connection& connection);

// The title a report of this kind carries.
QString ReportTitle(ReportKind kind);

}  // namespace korvel
