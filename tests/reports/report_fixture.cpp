/*
 * Runs the reports fixture script against the test database one statement at a time, in file
 * order.
 */
#include "reports/report_fixture.h"

#include <QFile>
#include <stdexcept>

namespace korvel::test {

void LoadReportFixture(TestDatabase& db) {
    QFile f(QStringLiteral(KORVEL_TEST_DATA "/reports_fixture.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("reports_fixture.sql not found");
    const QString text = QString::fromUtf8(f.readAll());
    QString statement;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u"--"))
            continue;
        statement += line + u'\n';
        // A statement may span several lines and ends only where a line ends in a semicolon, so
        // one in the middle of a line does not split it.
        if (line.trimmed().endsWith(u';')) {
            db.exec(statement);
            statement.clear();
        }
    }
}

}  // namespace korvel::test
