/*
 * Joins pieces of a WHERE clause into one, hands their values to a statement by type, and escapes
 * text for LIKE. Parameters are concatenated without renaming, so pieces joined together must not
 * use one name for different values.
 */
#include "lists/sql_condition.h"

#include "data/statement.h"

namespace korvel {

void SqlCondition::bind(Statement& statement) const {
    for (const auto& [name, value] : params) {
        if (value.typeId() == QMetaType::Int)
            statement.setInteger(name, value.toInt());
        else if (value.typeId() == QMetaType::QDate)
            statement.setDate(name, value.toDate());
        else
            statement.setText(name, value.toString());
    }
}

SqlCondition allOf(const QList<SqlCondition>& parts) {
    QList<const SqlCondition*> present;
    for (const SqlCondition& p : parts)
        if (!p.isEmpty())
            present.append(&p);
    SqlCondition all;
    for (const SqlCondition* p : present) {
        if (!all.sql.isEmpty())
            all.sql += u" and "_qs;
        // Parentheses keep an "or" inside one part: "a or b" with "c" gives "(a or b) and (c)".
        all.sql += present.size() > 1 ? u"("_qs + p->sql + u")"_qs : p->sql;
        all.params += p->params;
    }
    return all;
}

QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // "5%" becomes "5\%".
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

}  // namespace korvel
