#pragma once

#include <QString>

namespace korvel::bench {

// What the server spends on each new file of a "korvel import --jobs 1" run, by function
// (track_functions = all, pg_stat_user_functions after the run, divided by the files): the
// store's request as a whole, and the triggers that keep the lists' and the summary's
// figures, with how often they ran. `rounds` fresh databases, the best round printed.
// Returns 0, or 1 when a run failed.
int PrintServerCost(const QString& folder, int files, int rounds);

}  // namespace korvel::bench
