#include "data/command.h"

namespace korvel {

int Command::execute() {
    if (deferExecution())
        return kNotYetKnown;
    QSqlQuery& q = Statement::execute();
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

}  // namespace korvel
