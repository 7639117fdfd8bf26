#include "desks/desks_fill.h"

#include "lists/lists_fill.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvel::bench {

namespace {

// The list benchmark's fill with its distribution changed; a text it no longer has is an
// error here rather than a region without desks.
void replaceIn(QString& sql, const QString& from, const QString& to) {
    if (!sql.contains(from))
        throw std::runtime_error((u"the lists fill no longer has: "_qs + from).toStdString());
    sql.replace(from, to);
}

}  // namespace

QString desksFillSql(int ipras, int organisations, int desks, int reviewerEvery) {
    QString fill = listsFillSql(ipras, 1);
    static const QRegularExpression join(u"LEFT JOIN rhb_exc e ON e\\.id = [^\\n]*"_qs);
    if (!fill.contains(join))
        throw std::runtime_error("the lists fill no longer joins its organisations");
    fill.replace(join, u"LEFT JOIN rhb_exc e ON e.id = 1001 + p.id % %1"_qs.arg(organisations));
    replaceIn(fill, u"CASE WHEN p.id % 3 = 0 THEN"_qs, u"CASE WHEN p.id % 3 <> 0 THEN"_qs);
    // Events only where an organisation may have recorded them (it is their executor).
    replaceIn(fill, u"FROM k_ipra_mo m CROSS JOIN generate_series(1, 1) g;"_qs,
              u"FROM k_ipra_mo m CROSS JOIN generate_series(1, 1) g WHERE m.resp_mo_id IS NOT "
              "NULL;"_qs);
    const QString orgs =
        uR"SQL(
INSERT INTO rhb_exc (id, name, scode, inn, ogrn)
SELECT 1000 + n, 'ОГБУЗ «Больница № ' || n || '»', 'Б ' || n, '4401' || lpad(n::text, 6, '0'),
       '1024400' || lpad(n::text, 6, '0')
FROM generate_series(1, {orgs}) n;
)SQL"_qs;
    const QString logins =
        uR"SQL(
INSERT INTO k_login (login, passw, mo_id, lvl)
SELECT 'DESK' || i, (SELECT passw FROM k_login WHERE login = 'MO' ORDER BY id LIMIT 1),
       1001 + i % {orgs}, CASE WHEN i % {every} = 0 THEN 8 ELSE 0 END
FROM generate_series(1, {desks}) i;
ANALYZE k_login;
)SQL"_qs;
    QString all = orgs + fill + logins;
    return all.replace(u"{orgs}"_qs, QString::number(organisations))
        .replace(u"{desks}"_qs, QString::number(desks))
        .replace(u"{every}"_qs, QString::number(reviewerEvery));
}

}  // namespace korvel::bench
