/*
 * Reads PostgreSQL query plans in JSON form and reports where one plan reaches large tables worse
 * than the superuser's does. planShape() walks the plan tree and gathers the large tables read
 * whole, apart for those inside a SubPlan run per row, and the indexes used there. shapeFaults()
 * compares two such shapes and returns a sentence per fault; an empty list means none was found.
 */
#include "plans/plan_shape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace korvel::test {

namespace {

void walk(const QJsonObject& node, const QString& text, const TableSizes& large, bool perRow,
          PlanShape& shape) {
    // A SubPlan that is read into a hash is named "hashed SubPlan N" where it is used.
    if (node[u"Parent Relationship"_qs].toString() == u"SubPlan") {
        const QString name = node[u"Subplan Name"_qs].toString();
        // The bracket or space ends the name, so "SubPlan 1" is not mistaken for "SubPlan 10".
        if (!text.contains(u"hashed "_qs + name + u")"_qs) &&
            !text.contains(u"hashed "_qs + name + u" "_qs)) {
            // Passed down by value, so it covers this node and those below it, not its siblings.
            perRow = true;
            ++shape.perRowSubplans;
        }
    }
    const QString type = node[u"Node Type"_qs].toString();
    const QString relation = node[u"Relation Name"_qs].toString();
    if (type == u"Seq Scan" && large.contains(relation))
        (perRow ? shape.seqPerRow : shape.seqScanned).insert(relation);
    if (perRow && node.contains(u"Index Name"_qs))
        shape.perRowIndexes.insert(node[u"Index Name"_qs].toString());
    for (const QJsonValue& child : node[u"Plans"_qs].toArray())
        walk(child.toObject(), text, large, perRow, shape);
}

}  // namespace

PlanShape planShape(const QJsonObject& plan, const TableSizes& large) {
    PlanShape shape;
    const QString text = QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact));
    walk(plan[u"Plan"_qs].toObject(), text, large, false, shape);
    return shape;
}

namespace {

double rowsOf(const QSet<QString>& tables, const TableSizes& large) {
    double n = 0;
    for (const QString& t : tables)
        n += large.value(t);
    return n;
}

}  // namespace

QStringList shapeFaults(const PlanShape& desk, const PlanShape& superuser,
                        const TableSizes& large) {
    QStringList faults;
    // Sizes are summed, so a different choice of tables passes while it reads no more: 500 rows
    // against 900 is no fault.
    if (rowsOf(desk.seqScanned, large) > rowsOf(superuser.seqScanned, large))
        for (const QString& t : desk.seqScanned)
            if (!superuser.seqScanned.contains(t))
                faults << u"%1 is read whole (Seq Scan), the superuser's plan reads it by an "
                          "index"_qs.arg(t);
    for (const QString& t : desk.seqPerRow)
        faults << u"%1 is read whole once per row (Seq Scan in a per-row SubPlan)"_qs.arg(t);
    for (const QString& i : superuser.perRowIndexes)
        if (!desk.perRowIndexes.contains(i))
            faults << u"the per-row lookup the superuser's plan makes by %1 is not made by it"_qs
                          .arg(i);
    return faults;
}

}  // namespace korvel::test
