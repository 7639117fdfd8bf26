/*
 * Gives the import and harvest tests their fixtures, generated documents and plain views of the
 * database. Failed file access and a missing XML element throw std::runtime_error, so a test stops
 * at its broken set-up and does not compare wrong data. Tests clear the tables, write documents to
 * a folder, run the code under test and read the result back as strings or counts.
 */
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

// The whole result travels as one scalar: row_number() fixes the order the query gave, and
// string_agg joins the texts with chr(10), which is split again here. No rows give an empty list,
// and so does a single row of empty text. A value that contains a line break would come back as
// two entries.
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
        u"truncate prg, k_ipra_evnt, k_ipra_mo, k_person, k_address, k_doc, k_mo_names, "
        "k_import_run, k_import_file "
        "restart identity cascade"_qs);
}

GeneratedIpra FullIpra(int index) {
    GeneratedIpra ipra = GenerateIpra(index);
    // Parts the document already has are kept. Missing ones are borrowed from other generated
    // documents: for index 5, from 100005, then 200005, until all three are present.
    for (int k = 1; !ipra.livingAddress || !ipra.regAddress || !ipra.representative; ++k) {
        const GeneratedIpra other = GenerateIpra(index + 100000 * k);
        if (!ipra.livingAddress)
            ipra.livingAddress = other.livingAddress;
        if (!ipra.regAddress)
            ipra.regAddress = other.regAddress;
        if (!ipra.representative)
            ipra.representative = other.representative;
    }
    ipra.phones = QStringList{u"8-910-000-00-01"_qs};
    return ipra;
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& data) {
    const QString path = folder + u'/' + name;
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

QByteArray withoutElement(QByteArray xml, const QByteArray& name) {
    // Only a start tag without attributes matches.
    const qsizetype from = xml.indexOf("<" + name + ">");
    const QByteArray end = "</" + name + ">";
    const qsizetype to = xml.indexOf(end, from);
    if (from < 0 || to < 0) {
        throw std::runtime_error("no element " + name.toStdString());
    }
    return xml.remove(from, to + end.size() - from);
}

}  // namespace korvel::test
