#pragma once

#include <QString>

namespace korvel::bench {

// SQL that, on a database the report fill made, makes the IPRAs with ids up to `ready`
// ready for the bureau (every prescribed group's result and the outcome accepted) and sets
// the signer.
QString bureauFillSql(int ready);

}  // namespace korvel::bench
