#include "store/store_test_support.h"

#include <QFile>
#include <stdexcept>

namespace korvel::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(KORVEL_TEST_DATA) + u'/' + name;
}

QByteArray fixtureData(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("missing fixture " + name.toStdString());
    }
    return file.readAll();
}

QStringList rows(TestDatabase& db, const QString& sql) {
    const QString all = db.scalar(
                              u"select coalesce(string_agg(coalesce(x::text, '∅'), chr(10) "
                              "order by n), '') from (select x, row_number() over () n from "
                              "(%1) s(x)) t"_qs.arg(sql))
                            .toString();
    return all.isEmpty() ? QStringList() : all.split(u'\n');
}

QMap<QString, int> tableCounts(TestDatabase& db) {
    QMap<QString, int> counts;
    for (const QString& table : {u"prg"_qs, u"k_ipra_evnt"_qs, u"k_ipra_mo"_qs, u"k_person"_qs,
                                 u"k_address"_qs, u"k_doc"_qs, u"k_mo_names"_qs}) {
        counts.insert(table, db.count(table));
    }
    return counts;
}

void clearImportTables(TestDatabase& db) {
    db.exec(
        u"truncate prg, k_ipra_evnt, k_ipra_mo, k_person, k_address, k_doc, k_mo_names "
        "restart identity cascade"_qs);
}

}  // namespace korvel::test
