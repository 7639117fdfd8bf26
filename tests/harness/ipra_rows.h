#pragma once

#include "harness/test_database.h"

#include <QList>
#include <QString>

namespace korvel::test {

// One IPRA with its distribution row: its end `end` as SQL (e.g. "current_date + 45"),
// responsible organisation `org` (0: none), and one event in each of the given states.
// Returns the IPRA's id.
int insertIpraEnding(TestDatabase& db, const QString& end, int org, const QList<int>& states);

}  // namespace korvel::test
