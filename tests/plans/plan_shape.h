#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvel::test {

// What a plan does with the large tables, read from EXPLAIN (FORMAT JSON): which it reads
// whole, and how its per-row subplans (run once for each row of their parent, as opposed
// to an InitPlan, run once, or a hashed SubPlan, read once into a hash) reach their rows.
struct PlanShape {
    QSet<QString> seqScanned;     // read by a Seq Scan outside any per-row subplan
    QSet<QString> seqPerRow;      // read by a Seq Scan inside a per-row subplan
    QSet<QString> perRowIndexes;  // indexes read inside per-row subplans
    int perRowSubplans = 0;
};

// The large tables and their row counts.
using TableSizes = QHash<QString, double>;

// `plan` is the first element of EXPLAIN's JSON array; tables outside `large` are ignored.
PlanShape planShape(const QJsonObject& plan, const TableSizes& large);

// Where a desk's plan reads the large tables worse than the superuser's plan of the same
// statement: more rows of them read whole (a table the superuser reads by an index, where
// the superuser reads no larger one whole in its place: a desk that sees one
// organisation's share may rightly read another table whole than the superuser does), a
// per-row subplan that reads a large table whole, or a per-row lookup of the superuser's
// that the desk's plan does not make by the same index. Empty when the shape holds.
QStringList shapeFaults(const PlanShape& desk, const PlanShape& superuser, const TableSizes& large);

}  // namespace korvel::test
