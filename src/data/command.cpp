/*
 * Runs a command through the base statement and returns its affected-row count, unless execute()
 * could defer it.
 */
#include "data/command.h"

#include "data/errors.h"

namespace korvel {

int Command::execute() {
    if (deferExecution())
        return kNotYetKnown;
    QSqlQuery& q = Statement::execute();
    // Read before finish(), since an inactive query reports -1.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

int Command::executeCounted() {
    QSqlQuery& q = Statement::execute();
    const int n = q.numRowsAffected();
    q.finish();
    // Zero rows is a valid count and is returned; only -1 throws.
    if (n < 0)
        throw DbError(u"%1: сервер не сообщил, сколько строк изменено"_qs.arg(name()));
    return n;
}

}  // namespace korvel
