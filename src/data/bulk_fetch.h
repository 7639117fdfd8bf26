#pragma once

#include <QList>

class QSqlQuery;
class QSqlRecord;

namespace korvel {

class RowStore;

// Reads the whole result of an executed, not yet fetched, forward-only QODBC
// query straight from the driver's statement handle, a block of rows per
// call with the columns bound to buffers, instead of one driver call per row
// and column, and appends it to rows (whose columns are the result's). The
// values are those the ordinary fetch gives, kind for kind (NULLs included);
// the columns marked in asBoolean read as booleans. Returns false without
// touching the statement or rows when the result has a column kind it does not
// read, or the driver cannot hand over a long value of a block; the caller then
// fetches the ordinary way. Throws DbError when the driver fails part way.
bool fetchInBlocks(QSqlQuery& query, RowStore& rows, const QList<bool>& asBoolean = {});

// The columns that psqlODBC reports as SQL_BIT (booleans), which QODBC hands over as numbers.
QList<bool> bitColumns(const QSqlRecord& record);

// The whole result, in blocks where it can be, else value by value as QODBC hands them
// over (the columns marked in asBoolean as booleans).
void appendResult(QSqlQuery& query, RowStore& rows, const QList<bool>& asBoolean);

// On by default; off only to compare the two ways of reading.
void setBlockFetchEnabled(bool on);
bool blockFetchEnabled();

}  // namespace korvel
