#pragma once

#include "harness/test_database.h"

#include <QDate>

namespace korvel::test {

// Loads tests/data/reports_fixture.sql: IPRAs with no events, returned, accepted, sent,
// overdue, due soon, without end, undistributed, another organisation's and one issued
// outside the period.
void LoadReportFixture(TestDatabase& db);

// The period the fixture's IPRAs are issued in (all but R-7).
inline QDate kFixtureFrom() {
    return QDate(2026, 1, 1);
}
inline QDate kFixtureTo() {
    return QDate(2026, 12, 31);
}

}  // namespace korvel::test
