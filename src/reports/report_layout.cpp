/*
 * Builds the heading lines of a report: an empty title, organisation or period is skipped, while
 * the date line is added unconditionally, before the preamble.
 */
#include "reports/report_layout.h"

namespace korvel {

QString MadeLine(const Report& report) {
    return u"Сформирован %1"_qs.arg(report.made.toString(u"dd.MM.yyyy"_qs));
}

QStringList HeadingLines(const Report& report) {
    QStringList lines;
    for (const QString& line : {report.title, report.organisation, report.period})
        if (!line.isEmpty())
            lines.append(line);
    lines.append(MadeLine(report));
    lines.append(report.preamble);
    return lines;
}

}  // namespace korvel
