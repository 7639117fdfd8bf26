#pragma once

#include <QString>

namespace korvel::bench {

// SQL that fills a seeded database with `ipras` IPRAs and about `events` recorded events:
// every IPRA with its organisation row and two or three groups of measures, nine in ten
// distributed over the dictionary's organisations, a fifth without end, end dates spread two
// years either side of today, events in every state and result.
QString reportFillSql(int ipras, int events);

}  // namespace korvel::bench
