#pragma once

#include "reports/report_request.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QCoreApplication;

namespace korvel {

// A wrong command line of "korvel report": the text says what is wrong.
struct UsageError {
    QString text;
};

// "--from 01.01.2026" or "--from 2026-01-01"; throws UsageError.
QDate dateOption(const QString& option, const QString& text);
// A whole number above 0; throws UsageError.
int numberOption(const QString& option, const QString& text);

// Hands each "--option value" pair of `rest`, from word `first` on, to `take`; throws
// UsageError for an option without its value.
void EachOption(const QStringList& rest, int first,
                const std::function<void(const QString& option, const QString& value)>& take);
// --from, --to and --org into the request; false for any other option.
bool TakePeriodOption(ReportRequest& request, const QString& option, const QString& value);
// Both ends of the period given, in order; throws UsageError.
void CheckPeriod(const ReportRequest& request);

// The application a report command runs in: with fonts (and so the offscreen platform when
// none is named, since a scheduler has no display) only for a format that draws text.
std::unique_ptr<QCoreApplication> ReportApplication(int& argc, char** argv, bool needsFonts);

}  // namespace korvel
