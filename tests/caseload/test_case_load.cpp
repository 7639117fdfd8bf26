/*
 * Writes cases as plain rows and reads them back with TPRG::LoadCase, to fix what the load fills
 * in, what it leaves out and how it fails when rows are missing. Tests share one database that
 * starts empty, but each makes its own programme through CaseRows and looks only at that id, so
 * they do not disturb each other. LoadCase is handed nothing but the id and works through the
 * shared queries of dm_, which therefore has to be set up before the first load. The expected
 * values repeat what CaseRows writes, so the two must be changed together.
 */
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "records/case_load_error.h"
#include "records/prg.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::TestDatabase;

// QTest carries the cells of a data row through Qt's meta-type system; this declares the list type
// used for the columns of group types.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Gives the day number that the records hold for a calendar date. periodEnds puts the result into
// an int column, and QTest checks the type of a cell at run time, so Day has to stay the same type
// as int.
Day day(int y, int m, int d) {
    return dayOfDate(QDate(y, m, d));
}

// Keeps the order of the loaded list and does not sort, so comparing the result checks the order
// of the groups as well as their types.
QList<int> groupTypes(const TPRG& p) {
    QList<int> out;
    for (const auto& g : p.eventGroups)
        out << g->typeId;
    return out;
}

}  // namespace

// QTest runs the private slots in the order of declaration, between initTestCase and
// cleanupTestCase. A slot whose name ends in _data supplies the rows for the slot of the same
// name, which then runs once per row.
class TestCaseLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed first even if cleanupTestCase has not run.
    std::unique_ptr<Tdm> dm_;
    // Keeps a reference to the database that db_ owns, so it must not be used once db_ is reset.
    std::unique_ptr<CaseRows> rows_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        // Takes its settings from the test database, so db_ has to be there already.
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
    }
    void cleanupTestCase() {
        // The reverse of the setup order: the program's data module goes before the database it
        // was pointed at.
        dm_.reset();
        db_.reset();
    }

    void programmeFields() {
        const int id = rows_->plainCase();
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.id, id);
        QCOMPARE(p.developDate, day(2020, 2, 10));
        QCOMPARE(p.snils.text(), u"123-456-789 01"_qs);
        QCOMPARE(p.lastName.text(), u"Иванов"_qs);
        QCOMPARE(p.firstName.text(), u"Иван"_qs);
        QCOMPARE(p.secondName.text(), u"Иванович"_qs);
        QCOMPARE(p.birthDate, day(1960, 5, 17));
        QCOMPARE(p.gender, quint8(1));
        // Only the beginning is compared; the test leaves the rest of the number open.
        QVERIFY(p.protocolNum.text().startsWith(u"П-"_qs));
        QCOMPARE(p.protocolDate, day(2020, 2, 1));
        QVERIFY(p.number.text().startsWith(u"ИПРА-"_qs));
        QCOMPARE(p.issueDate, day(2020, 2, 15));
        QCOMPARE(p.mseId.text().size(), 36);
        QCOMPARE(p.senderName, u"ОГБУЗ «Городская больница № 1»"_qs);
        QVERIFY(p.recover.isEmpty());  // NULL in the database
        QVERIFY(p.compens.isEmpty());
        QVERIFY(p.eventDetails.empty());  // LoadCase reads no events
        // plainCase stores an owner and no representative. The missing person is a null pointer,
        // not an empty record, so code that uses the representative has to test for it first.
        QVERIFY(p.owner);
        QVERIFY(!p.representative);
        // The import's end date and the owner's names are not read back.
        QCOMPARE(p.endDate, kNoDate);
        QVERIFY(p.owner->lastName.isEmpty());
    }

    void groupsLoadInTypeOrder_data() {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("loaded");
        // 99 is stored first and has to come back last, so a load that kept the order of insertion
        // would fail here.
        QTest::newRow("99, 2") << QList<int>{99, 2} << QList<int>{2, 99};
        QTest::newRow("all, reversed") << QList<int>{99, 4, 3, 2} << QList<int>{2, 3, 4, 99};
        QTest::newRow("one") << QList<int>{3} << QList<int>{3};
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        // A type outside the four never becomes a group.
        QTest::newRow("foreign type") << QList<int>{38, 4} << QList<int>{4};
    }
    void groupsLoadInTypeOrder() {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, loaded);
        // A new programme for each data row, so groups stored for an earlier row cannot turn up in
        // this list.
        const int id = rows_->plainCase();
        for (int type : stored)
            rows_->group(id, type, u"2020-03-01"_qs, u"2020-12-31"_qs);
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(groupTypes(p), loaded);
        // For the row "none" this loop does not run at all; there the comparison of the lists
        // above is the whole test.
        for (const auto& g : p.eventGroups) {
            QCOMPARE(g->prgId, id);
            QCOMPARE(g->periodFrom, day(2020, 3, 1));
            QCOMPARE(g->periodTo, day(2020, 12, 31));
            // The load keeps only the four values above.
            QVERIFY(!g->need);
            QVERIFY(g->executor.isEmpty());
        }
    }

    void periodEnds_data() {
        QTest::addColumn<QString>("pfrom");
        QTest::addColumn<QString>("pto");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("dated") << u"2021-01-10"_qs << u"2023-01-09"_qs << day(2021, 1, 10)
                               << day(2023, 1, 9);
        // Two stored dates are markers and not real days: 1899-12-30 as the start comes back as
        // kNoDate, and 0001-01-01 as the end comes back as kEndless.
        QTest::newRow("without end") << u"1899-12-30"_qs << u"0001-01-01"_qs << kNoDate << kEndless;
    }
    void periodEnds() {
        QFETCH(QString, pfrom);
        QFETCH(QString, pto);
        QFETCH(int, from);
        QFETCH(int, to);
        const int id = rows_->plainCase();
        rows_->group(id, 2, pfrom, pto);
        TPRG p;
        p.LoadCase(id);
        // A failed QCOMPARE leaves the test function, so the [0] below is not reached with an
        // empty list.
        QCOMPARE(p.eventGroups.size(), size_t(1));
        QCOMPARE(p.eventGroups[0]->periodFrom, from);
        QCOMPARE(p.eventGroups[0]->periodTo, to);
    }

    // The owner has a telephone of his own in the record, filled from his addresses: with 111
    // stored first and 222 last, the owner gets 222 while each address keeps its own number.
    void ownerTelephoneFromTheLastAddress() {
        const int id = rows_->programme();
        rows_->mo(id, u"МО"_qs);
        const int owner = rows_->person(id, 0);
        rows_->address(owner, 1, u"г. Кострома, ул. Советская, 1"_qs, u"111"_qs);
        rows_->address(owner, 5, u"г. Кострома, ул. Ленина, 7"_qs, u"222"_qs);
        const int repr = rows_->person(id, 1, u"Сидорова"_qs);
        rows_->address(repr, 1, u"г. Буй"_qs, u"333"_qs);
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.owner->id, owner);
        QCOMPARE(p.owner->phone.text(), u"222"_qs);
        QCOMPARE(p.owner->addresses.size(), size_t(2));
        QCOMPARE(p.owner->addresses[0]->addressType, quint8(1));
        QCOMPARE(p.owner->addresses[0]->fullText.text(), u"г. Кострома, ул. Советская, 1"_qs);
        QCOMPARE(p.owner->addresses[0]->phone.text(), u"111"_qs);
        QCOMPARE(p.owner->addresses[1]->addressType, quint8(5));
        QCOMPARE(p.owner->addresses[1]->phone.text(), u"222"_qs);
        // Only type, text and telephone are read.
        QVERIFY(p.owner->addresses[0]->place.isEmpty());
        QVERIFY(p.owner->addresses[0]->street.isEmpty());
        QVERIFY(p.representative);
        // The copying is done for the owner only. The representative's 333 stays in the address
        // and his own telephone remains empty.
        QVERIFY(p.representative->phone.isEmpty());
        QCOMPARE(p.representative->addresses.size(), size_t(1));
        QCOMPARE(p.representative->addresses[0]->phone.text(), u"333"_qs);
    }

    // Each document has to end up with the person whose id it was stored under: one with the
    // owner, two with the representative, although all three belong to one case.
    void personsAndDocuments() {
        const int id = rows_->programme();
        rows_->mo(id, u"МО"_qs);
        const int owner = rows_->person(id, 0);
        rows_->document(owner, u"Паспорт"_qs, u"34 05"_qs, u"123456"_qs, u"ОВД г. Костромы"_qs,
                        u"2005-06-01"_qs);
        const int repr = rows_->person(id, 1, u"Сидорова"_qs);
        rows_->document(repr, u"Паспорт"_qs, u"34 10"_qs, u"654321"_qs, u"УФМС"_qs,
                        u"2010-01-20"_qs);
        rows_->document(repr, u"Доверенность"_qs, u""_qs, u"77"_qs, u"Нотариус"_qs,
                        u"2019-11-11"_qs);
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.owner->documents.size(), size_t(1));
        const TDoc& d = *p.owner->documents[0];
        QCOMPARE(d.title.text(), u"Паспорт"_qs);
        QCOMPARE(d.series.text(), u"34 05"_qs);
        QCOMPARE(d.number.text(), u"123456"_qs);
        QCOMPARE(d.issuer.text(), u"ОВД г. Костромы"_qs);
        QCOMPARE(d.issueDate, day(2005, 6, 1));
        QCOMPARE(p.representative->id, repr);
        // The representative's names are read from his k_person row, unlike the owner's, which
        // programmeFields expects to stay empty in the person record.
        QCOMPARE(p.representative->lastName.text(), u"Сидорова"_qs);
        QCOMPARE(p.representative->firstName.text(), u"Пётр"_qs);
        QCOMPARE(p.representative->secondName.text(), u"Петрович"_qs);
        QCOMPARE(p.representative->documents.size(), size_t(2));
        QCOMPARE(p.representative->documents[1]->title.text(), u"Доверенность"_qs);
        QCOMPARE(p.representative->documents[1]->issueDate, day(2019, 11, 11));
        QVERIFY(p.owner->addresses.empty());
    }

    void recoverAndCompensCutTo20() {
        const int id = rows_->programme();
        // 25 letters are stored and the load gives back the first 20 without an error. The second
        // text has 11 letters, fewer than the limit, and comes through whole.
        rows_->mo(id, u"МО"_qs, QString(25, u'В'), u"компенсация"_qs);
        rows_->person(id, 0);
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.recover.text(), QString(20, u'В'));
        QCOMPARE(p.compens.text(), u"компенсация"_qs);
    }

    void missingRowsStopTheLoadWithAClearText_data() {
        QTest::addColumn<bool>("withProgramme");
        QTest::addColumn<QString>("text");
        QTest::newRow("no programme") << false << u"ИПРА (id %1) не найдена в базе данных"_qs;
        QTest::newRow("no owner") << true << u"У ИПРА (id %1) в базе данных нет владельца"_qs;
    }
    void missingRowsStopTheLoadWithAClearText() {
        QFETCH(bool, withProgramme);
        QFETCH(QString, text);
        // Nothing is written for the row "no programme", so this has to be an id that no programme
        // of these tests gets.
        int id = 987654;
        if (withProgramme) {
            id = rows_->programme();
            rows_->mo(id, u"МО"_qs);
            rows_->person(id, 1);  // a representative is no owner
        }
        TPRG p;
        try {
            p.LoadCase(id);
            // Reached only when LoadCase returns normally. Without it a load that raised nothing
            // would skip the comparison in the handler and the test would pass.
            QFAIL("the load went through");
        } catch (const CaseLoadError& e) {
            QCOMPARE(e.text(), text.arg(id));
        }
    }

    // The programme and the owner are stored but the k_ipra_mo row is not. This is reported as
    // ConversionError and not with the texts tested above, and the TPRG is left partly filled, so
    // a caller must not take it for unchanged after the exception.
    void missingSenderRowIsAConversionError() {
        const int id = rows_->programme();
        rows_->person(id, 0);
        TPRG p;
        QVERIFY_THROWS_EXCEPTION(ConversionError, p.LoadCase(id));
        QVERIFY(p.owner);  // what was read before stays
    }

    void sharedQueriesAreClosedAfterTheLoad() {
        const int id = rows_->plainCase();
        rows_->group(id, 2, u"2020-03-01"_qs, u"2020-12-31"_qs);
        // Left open by someone else with another programme: the load still reads its own.
        dm_->adoqCaseRow.setInteger(u"id"_qs, -1);
        dm_->adoqCaseRow.open();
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.senderName, u"ОГБУЗ «Городская больница № 1»"_qs);
        // adoqCaseRow was open before the load began and still has to be closed after it. The
        // message of a failed check names the query that stayed open.
        for (Query* q : {&dm_->adoqCaseRow, &dm_->adoqCaseGroups, &dm_->adoqCasePersons})
            QVERIFY2(!q->isOpen(), qPrintable(q->name()));
    }
};

// Builds a main with a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestCaseLoad)
#include "test_case_load.moc"
