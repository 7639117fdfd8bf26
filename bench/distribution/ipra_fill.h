#pragma once

#include <QString>

namespace korvel::bench {

// SQL that fills a seeded database with `count` generated IPRAs the way years
// of imports leave it: every programme with its owner, document, two
// addresses and sender row; about a third distributed, a fifth without end,
// senders matched, accepted unchanged or unmatched, and recorded events in
// every IPRA state. Runs on the server, so the client's memory stays out of it.
QString ipraFillSql(int count);

}  // namespace korvel::bench
