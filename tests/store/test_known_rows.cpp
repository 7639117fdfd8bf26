/*
 * Stores the same list of documents twice, once per StoreFinds mode, each time into its own empty
 * database, and requires both to end with the same rows. Comparison is by row text from every
 * listed table, generated ids included, so a different insertion order shows up just as a wrong
 * value does. The data rows aim at cases where a find must meet a row written moments earlier: a
 * repeated code, a repeated address type, a programme stored again.
 */
#include "data/dm.h"
#include "import/ipra_apply.h"
#include "store/statement_store.h"
#include "store_test_support.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

const QStringList kTables{u"prg"_qs,   u"k_person"_qs,    u"k_address"_qs,
                          u"k_doc"_qs, u"k_ipra_evnt"_qs, u"k_ipra_mo"_qs};

// Every row of the tables the store writes, as text (udt, the time of writing, left out).
QStringList everyRow(TestDatabase& db) {
    QStringList all;
    // The table name leads each line, so a mismatch tells where it lies; sorting by the text makes
    // the order independent of physical row order.
    for (const QString& table : kTables)
        all += rows(
            db, u"select '%1 ' || (to_jsonb(t) - 'udt')::text from %1 t order by 1"_qs.arg(table));
    return all;
}

// Each document gets its own transaction, committed before the next begins, so a repeated
// programme is met as a stored one. KnownRows runs with deferred commands, the other mode with
// commands sent at once.
void store(TestDatabase& db, const QList<GeneratedIpra>& documents, StoreFinds finds) {
    Tdm module(db.settings());
    for (const GeneratedIpra& document : documents) {
        TPRG record;
        QVERIFY(ReadIpraRecordData(IpraDocument(document), record).isRead());
        int added = 0;
        Transaction transaction(module.conPg, finds == StoreFinds::KnownRows
                                                  ? Transaction::Commands::DeferCommands
                                                  : Transaction::Commands::SendAtOnce);
        StoreByStatements(record, added, {}, finds);
        transaction.commit();
    }
}

}  // namespace

// The store answers some finds from its own writes (StoreFinds::KnownRows): the rows must be
// those of the store that asks the database every time, for new and for stored programmes.
class TestKnownRows : public QObject {
    Q_OBJECT

  private slots:
    void sameRowsAsAskingEveryTime_data() {
        QTest::addColumn<QList<GeneratedIpra>>("documents");
        const GeneratedIpra full = FullIpra(1);
        QTest::addRow("every part") << QList<GeneratedIpra>{full};

        GeneratedIpra twiceGroup = FullIpra(2);
        GeneratedGroup again = twiceGroup.groups.front();
        again.executor = u"второй раз"_qs;
        // Executor and need both differ from the first entry, so the result shows which of the two
        // was kept.
        again.need = !again.need;
        twiceGroup.groups.push_back(again);
        QTest::addRow("a group code twice") << QList<GeneratedIpra>{twiceGroup};

        GeneratedIpra twiceAddress = FullIpra(3);
        twiceAddress.regAddress->typeId = twiceAddress.livingAddress->typeId;
        QTest::addRow("an address type twice") << QList<GeneratedIpra>{twiceAddress};

        GeneratedIpra alone = GenerateIpra(4);
        alone.representative.reset();
        alone.regAddress.reset();
        QTest::addRow("no representative, one address") << QList<GeneratedIpra>{alone};

        // A copy of full keeps its identifier, so this is a correction of the same programme.
        GeneratedIpra corrected = full;
        corrected.lastName = u"Исправленная"_qs;
        corrected.groups.pop_back();
        corrected.representative.reset();
        QTest::addRow("new, then stored again")
            << QList<GeneratedIpra>{full, twiceGroup, corrected, full};
    }
    void sameRowsAsAskingEveryTime() {
        QFETCH(QList<GeneratedIpra>, documents);
        TestDatabase asked(TestDatabase::Content::Empty, u"asked"_qs);
        TestDatabase known(TestDatabase::Content::Empty, u"known"_qs);
        store(asked, documents, StoreFinds::AsWritten);
        store(known, documents, StoreFinds::KnownRows);
        const QStringList expected = everyRow(asked);
        // Two empty databases would also compare equal; this rules that out.
        QVERIFY(expected.size() > 6);
        QCOMPARE(everyRow(known), expected);
    }
};

QTEST_GUILESS_MAIN(TestKnownRows)
#include "test_known_rows.moc"
