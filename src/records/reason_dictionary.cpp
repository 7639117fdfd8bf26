/*
 * Reads and edits one of two reason tables through the same four statements, with the table names
 * filled in by sql(). Both dictionaries are single shared objects that differ only in those names
 * and the refusal text. Each edit puts its condition inside the SQL statement and judges the
 * outcome by the number of rows changed: one means done, otherwise a refusal is returned.
 */
#include "records/reason_dictionary.h"

#include "data/command.h"
#include "data/dm.h"
#include "records/query_read.h"

namespace korvel {

namespace {

constexpr int kReasonNameLength = 300;  // as the dictionaries' columns keep

// Length is judged after trimming, and the callers store the trimmed text too, so outer spaces
// don't count: 300 characters pass, 301 are refused.
std::optional<QString> nameRefusal(const QString& name) {
    if (name.trimmed().isEmpty())
        return u"Не указано название причины"_qs;
    if (name.trimmed().size() > kReasonNameLength)
        return u"Название причины длиннее %1 знаков"_qs.arg(kReasonNameLength);
    return std::nullopt;
}

}  // namespace

const ReasonDictionary& ReasonDictionary::results() {
    static const ReasonDictionary d{u"k_result_reason"_qs, u"k_group_result"_qs,
                                    u"Причина указана в результатах: не удалена"_qs};
    return d;
}

const ReasonDictionary& ReasonDictionary::closures() {
    static const ReasonDictionary d{u"k_close_reason"_qs, u"k_ipra_close"_qs,
                                    u"Причина указана в закрытых ИПРА: не удалена"_qs};
    return d;
}

// The statement with the dictionary's tables put in (%1 the dictionary, %2 the table naming
// it): both are this program's own names, never input.
QString ReasonDictionary::sql(const char* text) const {
    // Both names go in by one arg() call, and a repeated %1 is replaced at each place.
    return QString::fromUtf8(text).arg(table_, namedBy_);
}

QList<Reason> ReasonDictionary::load() const {
    Query q(dm->conPg, u"adoqReasons_"_qs + table_, sql("select id, name from %1 order by id"));
    QueryRead r(q);
    QList<Reason> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q[u"id"_qs].asInteger(), q[u"name"_qs].asString()});
    return out;
}

std::optional<QString> ReasonDictionary::add(const QString& name) const {
    if (auto refusal = nameRefusal(name))
        return refusal;
    // A name already there makes the SELECT yield no row, so nothing is inserted and the count is
    // 0.
    Command c(dm->conPg, u"adocReasonIns_"_qs + table_,
              sql("INSERT INTO %1(name) SELECT :name WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE "
                  "name=:name)"));
    c.setText(u"name"_qs, name.trimmed());
    if (c.executeCounted() != 1)
        return u"Такая причина уже есть в справочнике"_qs;
    return std::nullopt;
}

std::optional<QString> ReasonDictionary::rename(int id, const QString& name) const {
    if (auto refusal = nameRefusal(name))
        return refusal;
    // The id<>:id part leaves the row itself out of the duplicate check, so saving a reason under
    // its present name still updates one row.
    Command c(dm->conPg, u"adocReasonUpd_"_qs + table_,
              sql("UPDATE %1 SET name=:name WHERE id=:id AND NOT EXISTS (SELECT 1 FROM %1 WHERE "
                  "name=:name AND id<>:id)"));
    c.setInteger(u"id"_qs, id);
    c.setText(u"name"_qs, name.trimmed());
    if (c.executeCounted() != 1)
        return u"Такая причина уже есть в справочнике, или причина удалена"_qs;
    return std::nullopt;
}

std::optional<QString> ReasonDictionary::remove(int id) const {
    // The use check is part of the DELETE: a referenced reason matches no row and stays.
    Command c(dm->conPg, u"adocReasonDel_"_qs + table_,
              sql("DELETE FROM %1 WHERE id=:id AND NOT EXISTS (SELECT 1 FROM %2 WHERE "
                  "reason_id=:id)"));
    c.setInteger(u"id"_qs, id);
    if (c.executeCounted() != 1)
        return inUse_;
    return std::nullopt;
}

}  // namespace korvel
