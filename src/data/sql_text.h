#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// A statement text with its ":name" placeholders turned into positional "?"
// marks, as ODBC wants them. Quoted literals, quoted identifiers, comments
// and PostgreSQL's "::" casts are left alone.
struct PositionalSql {
    QString text;
    QStringList names;  // one entry per "?" in text, in order; a name may repeat
};

PositionalSql toPositional(const QString& sql);

}  // namespace korvel
