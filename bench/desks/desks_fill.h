#pragma once

#include <QString>

namespace korvel::bench {

// A region for the desk benchmark, on a database made from korvel_seeded: `organisations`
// organisations of its own (ids from 1001) with two thirds of `ipras` generated IPRAs
// distributed among them, one event each, and `desks` logins DESK1… (password DEMO0, as
// the demo's MO) spread over the organisations in turn, every `reviewerEvery`-th a
// reviewer (level 8), the others level 0.
QString desksFillSql(int ipras, int organisations, int desks, int reviewerEvery);

}  // namespace korvel::bench
