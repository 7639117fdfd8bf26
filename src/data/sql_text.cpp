/*
 * Copies an SQL text in one pass from left to right, putting "?" for each named parameter and
 * listing the names. Quotes and comments are tried before colons, so colons inside them are not
 * seen as parameters. Each branch leaves i on the last character it used, because the loop then
 * adds one.
 */
#include "data/sql_text.h"

namespace korvel {

namespace {

// Digits cannot start a name, so the ":2" in "[1:2]" stays as it is.
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

PositionalSql toPositional(const QString& sql) {
    PositionalSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Copy the quoted run whole; a doubled quote stays inside it.
            const qsizetype start = i;
            // 'it''s' is copied as two adjoining runs, 'it' and 's'. An unclosed quote runs to the
            // end.
            for (++i; i < n && sql.at(i) != c; ++i) {
            }
            out.text += QStringView(sql).mid(start, qMin(i + 1, n) - start);
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // A line comment may mention ":name"; it binds nothing.
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // Otherwise the second colon of "x::date" would start a parameter.
        if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out.text += u"::";
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            out.names.append(sql.mid(i + 1, end - i - 1));
            out.text += u'?';
            i = end - 1;
            continue;
        }
        out.text += c;
    }
    return out;
}

}  // namespace korvel
