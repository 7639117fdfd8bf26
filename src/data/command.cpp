#include "data/command.h"

namespace korvel {

int Command::execute() {
    QSqlQuery& q = Statement::execute();
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

}  // namespace korvel
