// A file's rows go to the server in one request (korvel_store_ipra); the tests' store of the
// same rows statement by statement (store/statement_store.h) is the measure: the same
// fixture set imported both ways, new and again, leaves the same rows in every table, the
// audit trail and the file ledger included.
#include "data/dm.h"
#include "import/import_run.h"
#include "store/statement_store.h"
#include "store_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// Every row of every table an import writes, as text; what only says when it was written
// (udt, the ledger's and the trail's times, the run's times and server process) left out.
QStringList everyRow(TestDatabase& db) {
    QStringList all;
    const auto table = [&](const QString& name, const QString& without) {
        all << name
            << rows(db,
                    u"select (to_jsonb(t) %1)::text from %2 t order by 1"_qs.arg(without, name));
    };
    for (const QString& name :
         {u"prg"_qs, u"k_person"_qs, u"k_address"_qs, u"k_doc"_qs, u"k_ipra_evnt"_qs,
          u"k_ipra_mo"_qs, u"k_mo_names"_qs, u"k_ipra_tally"_qs})
        table(name, u"- 'udt'"_qs);
    table(u"k_import_file"_qs, u"- 'at'"_qs);
    table(u"k_import_run"_qs, u"- 'started' - 'finished' - 'pid'"_qs);
    all << u"k_audit"_qs
        << rows(db,
                u"select (to_jsonb(a) - 'at' - 'old' - 'new')::text || ' ' || "
                "coalesce((old - 'udt')::text, '') || ' ' || coalesce((new - 'udt')::text, "
                "'') from k_audit a order by id"_qs);
    return all;
}

// A level-10 login of the demo data, signed in as its own database role: the rights and
// row-level security of a real run, and its login in the audit trail.
ConnectionSettings signedIn(const TestDatabase& db) {
    ConnectionSettings s = db.deskSettings(SignInMode::Database);
    s.user = u"ADMIN"_qs;
    s.password = u"DEMO10"_qs;
    return s;
}

struct Pass {
    QStringList files;
    bool force = false;
};

void importPasses(TestDatabase& db, const QList<Pass>& passes, bool byStatements,
                  const SenderNameOverrides& overrides) {
    Tdm module(signedIn(db));
    for (const Pass& pass : passes) {
        ImportSettings settings;
        if (byStatements)
            StoreFilesByStatements(settings);
        settings.force = pass.force;
        RecordingReport report;
        RunImportCommand(
            report, [&] { return std::optional<QStringList>(pass.files); }, overrides, settings);
        QVERIFY2(!report.lines.join(u'\n').contains(u"korvel_store_ipra"_qs),
                 qPrintable(report.lines.join(u'\n')));
    }
}

}  // namespace

class TestStoreRequest : public QObject {
    Q_OBJECT

  private slots:
    void sameRowsEitherWay() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto put = [&](const QString& name, const QByteArray& data) {
            return writeFile(dir.path(), name, data);
        };
        QStringList first;
        for (const QString& name :
             {u"ipra_complete.xml"_qs, u"ipra_cp1251.xml"_qs, u"ipra_group_type_38.xml"_qs,
              u"ipra_reg_address_only.xml"_qs, u"ipra_representative.xml"_qs,
              u"ipra_bad_date.xml"_qs, u"broken_not_well_formed.xml"_qs})
            first << put(name, fixtureData(name));

        const GeneratedIpra full = FullIpra(1);
        first << put(u"full.xml"_qs, IpraDocument(full));
        GeneratedIpra twiceGroup = FullIpra(2);
        GeneratedGroup again = twiceGroup.groups.front();
        again.executor = u"второй раз"_qs;
        again.need = !again.need;
        twiceGroup.groups.push_back(again);
        first << put(u"twice_group.xml"_qs, IpraDocument(twiceGroup));
        GeneratedIpra twiceAddress = FullIpra(3);
        twiceAddress.regAddress->typeId = twiceAddress.livingAddress->typeId;
        first << put(u"twice_address.xml"_qs, IpraDocument(twiceAddress));
        GeneratedIpra alone = GenerateIpra(4);
        alone.representative.reset();
        alone.regAddress.reset();
        alone.phones.clear();
        first << put(u"alone.xml"_qs, IpraDocument(alone));
        GeneratedIpra overridden = FullIpra(5);
        first << put(u"overridden.xml"_qs, IpraDocument(overridden));
        first << put(u"full_copy.xml"_qs, IpraDocument(full));  // unchanged in its own run

        // Then stored programmes with other values: corrected ones, a group and the
        // representative gone, and one with a representative and an address it did not have.
        GeneratedIpra corrected = full;
        corrected.lastName = u"Исправленная"_qs;
        corrected.phones = QStringList{u"8-910-000-00-99"_qs};
        corrected.livingAddress->fullText += u", корп. 2"_qs;
        corrected.identityDoc.number = u"999999"_qs;
        corrected.groups.front().executor = u"другой исполнитель"_qs;
        corrected.groups.front().need = !corrected.groups.front().need;
        corrected.endDate = corrected.endDate.addYears(1);
        corrected.senderName = u"Другая организация"_qs;
        corrected.groups.pop_back();
        corrected.representative.reset();
        GeneratedIpra grown = FullIpra(4);
        grown.id = alone.id;
        const QStringList second = {put(u"corrected.xml"_qs, IpraDocument(corrected)),
                                    put(u"grown.xml"_qs, IpraDocument(grown)),
                                    put(u"twice_group_2.xml"_qs, IpraDocument(twiceGroup))};

        const SenderNameOverrides overrides{{overridden.id, u"  Заменённое имя"_qs}};
        const QList<Pass> passes{{first}, {first}, {first, true}, {second}};

        TestDatabase request(TestDatabase::Content::Seeded, u"request"_qs);
        TestDatabase statements(TestDatabase::Content::Seeded, u"statements"_qs);
        importPasses(request, passes, false, overrides);
        importPasses(statements, passes, true, overrides);
        const QStringList expected = everyRow(statements);
        QVERIFY(request.count(u"prg"_qs) > 0);
        QVERIFY(request.count(u"k_audit"_qs) > 0);
        QCOMPARE(everyRow(request), expected);
    }

    // A distribution already made (the responsible organisation's id and name) survives a
    // re-import of its IPRA, corrected or forced, whichever way the rows are sent.
    void reImportKeepsTheDistribution_data() {
        QTest::addColumn<bool>("byStatements");
        QTest::newRow("one request") << false;
        QTest::newRow("statements") << true;
    }
    void reImportKeepsTheDistribution() {
        QFETCH(bool, byStatements);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const GeneratedIpra first = FullIpra(1);
        GeneratedIpra corrected = first;
        corrected.senderName = u"Другая организация"_qs;
        corrected.endDate = corrected.endDate.addYears(1);
        const QString original = writeFile(dir.path(), u"first.xml"_qs, IpraDocument(first));
        const QString changed = writeFile(dir.path(), u"corrected.xml"_qs, IpraDocument(corrected));

        TestDatabase db(TestDatabase::Content::Seeded, u"keep"_qs);
        importPasses(db, {{{original}}}, byStatements, {});
        QCOMPARE(db.count(u"k_ipra_mo"_qs), 1);
        db.exec(
            u"update k_ipra_mo set resp_mo_id = 2, resp_mo = 'ОГБУЗ «Городская больница № 1»'"_qs);
        const QString distribution =
            u"select concat_ws('|', resp_mo_id, resp_mo) from k_ipra_mo"_qs;
        const QStringList assigned{u"2|ОГБУЗ «Городская больница № 1»"_qs};
        QCOMPARE(rows(db, distribution), assigned);

        const QString sender = u"select concat_ws('|', send_mo, enddt) from k_ipra_mo"_qs;
        const auto fileSaid = [](const GeneratedIpra& g) {
            return QStringList{g.senderName + u'|' + g.endDate.toString(Qt::ISODate)};
        };
        // Corrected: the row takes the file's sender and end date, and keeps the rest.
        importPasses(db, {{{changed}}}, byStatements, {});
        QCOMPARE(rows(db, sender), fileSaid(corrected));
        QCOMPARE(rows(db, distribution), assigned);
        // The first file again, forced.
        importPasses(db, {{{original}, true}}, byStatements, {});
        QCOMPARE(rows(db, sender), fileSaid(first));
        QCOMPARE(rows(db, distribution), assigned);
        QCOMPARE(db.count(u"k_ipra_mo"_qs), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreRequest)
#include "test_store_request.moc"
