#pragma once

#include <QString>

namespace korvel::bench {

// Fills a database made from korvel_seeded with `ipras` generated IPRAs
// (owner, document, two addresses, sender row, a third distributed) and
// `eventsPerIpra` events for each, through the real schema.
QString listsFillSql(int ipras, int eventsPerIpra);

}  // namespace korvel::bench
