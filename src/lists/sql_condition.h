#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace korvel {

class Statement;

// A piece of a WHERE clause with the values of its ":name" parameters. The
// text is the program's own; whatever the user typed travels only in the
// values.
struct SqlCondition {
    QString sql;
    QList<std::pair<QString, QVariant>> params;

    bool isEmpty() const { return sql.isEmpty(); }
    // Sets every parameter of the condition on the statement (texts and
    // integers).
    void bind(Statement& statement) const;
};

// "a and b and c", each in parentheses when there are several; empty ones
// left out.
SqlCondition allOf(const QList<SqlCondition>& parts);

// A LIKE pattern that matches `text` literally: backslash, % and _ are
// escaped with the backslash, LIKE's own escape character.
QString likeLiteral(const QString& text);

}  // namespace korvel
