// The store against a real database: the rows a record leaves in every table.
#include "data/connection.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/ipra_apply.h"
#include "store/store_test_support.h"
#include "records/bounded_text.h"
#include "support/ipra_generator.h"

#include <QTest>
#include <memory>
#include <vector>

using namespace korvel;
using namespace korvel::test;

namespace {

// Ends the whole run when a fixture can't be read, since a test on a half-filled record would only
// mislead. QVERIFY is no option here: it leaves the function without a value.
TPRG recordOf(const QByteArray& xml) {
    TPRG record;
    const IpraReadResult read = ReadIpraRecordData(xml, record);
    if (!read.isRead()) {
        qFatal("fixture not read: %s", qPrintable(read.reason));
    }
    return record;
}

// Stores one record as the import does, in one request; adds its new-record count.
void save(TPRG& record, int& added, const SenderNameOverrides& overrides = {}) {
    // The query object is reached through dm, so this works only while the Tdm made in
    // initTestCase is alive.
    record.SaveInOneRequest(added, overrides, dm->adoqStoreIpra);
}

// Stores one document as the import does; returns the new-record count of that store.
int store(const QByteArray& xml, const SenderNameOverrides& overrides = {}) {
    TPRG record = recordOf(xml);
    int added = 0;
    save(record, added, overrides);
    return added;
}

// Counts UTF-16 units, not characters. Whole units are appended until the text is long enough,
// then the excess is cut: "abЩ" with 1000 is appended 334 times to 1002 and loses two. An empty
// unit would loop forever.
QString repeated(const QString& unit, int count) {
    QString s;
    while (s.size() < count)
        s += unit;
    return s.left(count);
}

// concat_ws skips nulls together with their separator, while an empty string keeps its place
// between two bars. The expected texts therefore also tell null from empty. The writing time
// varies from run to run, so only its presence is selected.
const QString kPrgColumns =
    u"select concat_ws('|', okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, "
    "docnum, docdt, prg, prgnum, prgdt, mseid, udt is not null) from prg order by id"_qs;
// Sorted by stored type, not by insertion, so expected rows follow the type codes whatever the
// order of groups in the document.
const QString kEventColumns =
    u"select concat_ws('|', prgid, typeid, need, pfrom, pto, execut) from k_ipra_evnt order by "
    "prgid, typeid"_qs;
// The two resp columns are shown as null tests, because a skipped null would leave no trace in the
// text.
const QString kMoColumns =
    u"select concat_ws('|', prgid, send_mo, enddt, resp_mo is null, resp_mo_id is null) from "
    "k_ipra_mo order by id"_qs;
const QString kPersonColumns =
    u"select concat_ws('|', prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid) from "
    "k_person order by id"_qs;
// Here and in k_doc, pid is the id of a k_person row, not of a programme.
const QString kAddressColumns =
    u"select concat_ws('|', pid, atype, afull, place, street, house, appart, phone) from k_address "
    "order by pid, atype"_qs;
const QString kDocColumns =
    u"select concat_ws('|', pid, title, series, numb, issuer, issuedt) from k_doc order by id"_qs;

// One text field with a limit: how to put a long value into a document, and the query that reads
// back what was stored. The query must give exactly one row, as the test compares against a
// one-element list. The lambdas capture nothing, which is what lets them convert to a plain
// function pointer.
struct CapacityCase {
    const char* name;
    void (*change)(GeneratedIpra&, const QString&);
    const char* sql;
    int length;  // characters kept
};

// Built once, on the first call, and shared by the data function and the test, so an index means
// the same case in both. The filters on ptype, atype and pid narrow each query to one row; the
// telephone is written to both addresses, so distinct folds the two equal values into one.
const std::vector<CapacityCase>& capacityCases() {
    using G = GeneratedIpra;
    using T = const QString&;
    static const std::vector<CapacityCase> cases = {
        {"surname, programme", [](G& i, T t) { i.lastName = t; }, "select lname from prg", 30},
        {"surname, owner", [](G& i, T t) { i.lastName = t; },
         "select lname from k_person where ptype=0", 30},
        {"first name", [](G& i, T t) { i.firstName = t; }, "select fname from prg", 30},
        {"patronymic", [](G& i, T t) { i.secondName = t; },
         "select sname from k_person where ptype=0", 30},
        {"SNILS", [](G& i, T t) { i.snils = t; }, "select snils from prg", 15},
        // A longer Id refuses its file (it would merge two programmes): one of exactly its
        // capacity goes in whole, whatever its characters.
        {"identifier", [](G& i, T t) { i.id = leftCharacters(t, 36); }, "select mseid from prg",
         36},
        {"number", [](G& i, T t) { i.number = t; }, "select prgnum from prg", 20},
        {"protocol", [](G& i, T t) { i.protocolNum = t; }, "select docnum from prg", 20},
        {"telephone", [](G& i, T t) { i.phones = {t}; }, "select distinct phone from k_address",
         20},
        {"address", [](G& i, T t) { i.regAddress->fullText = t; },
         "select afull from k_address where atype=1", 150},
        {"place", [](G& i, T t) { i.regAddress->place = t; },
         "select place from k_address where atype=1", 30},
        {"street", [](G& i, T t) { i.regAddress->street = t; },
         "select street from k_address where atype=1", 30},
        {"house", [](G& i, T t) { i.regAddress->house = t; },
         "select house from k_address where atype=1", 10},
        {"flat", [](G& i, T t) { i.regAddress->appartment = t; },
         "select appart from k_address where atype=1", 10},
        {"document title", [](G& i, T t) { i.identityDoc.title = t; },
         "select title from k_doc where pid=1", 30},
        {"document series", [](G& i, T t) { i.identityDoc.series = t; },
         "select series from k_doc where pid=1", 30},
        {"document number", [](G& i, T t) { i.identityDoc.number = t; },
         "select numb from k_doc where pid=1", 30},
        {"issuer", [](G& i, T t) { i.identityDoc.issuer = t; },
         "select issuer from k_doc where pid=1", 150},
        {"representative", [](G& i, T t) { i.representative->lastName = t; },
         "select lname from k_person where ptype=1", 30},
        // no capacity of their own: the reader's 254 characters
        {"executor", [](G& i, T t) { i.groups.front().executor = t; },
         "select execut from k_ipra_evnt order by typeid limit 1", 254},
        {"sender", [](G& i, T t) { i.senderName = t; }, "select send_mo from k_ipra_mo", 254},
    };
    return cases;
}

}  // namespace

// One database and one data module serve all the tests, because creating them for each would be
// slow and nothing but the rows needs to be fresh. Expected rows name ids literally, starting from
// 1, so every test depends on init having emptied the tables and on storing its own documents in a
// fixed order.
class TestStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed first even if cleanupTestCase doesn't run: the
    // module's connection goes before its database.
    std::unique_ptr<Tdm> dm_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        // The settings come from the test database, which therefore has to exist first.
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    // Qt Test calls this before each test function and before each data row, so every capacities
    // case also starts from empty tables.
    void init() { clearImportTables(*db_); }
    void cleanupTestCase() {
        // The order matters: the module is released while the database it was given still exists.
        dm_.reset();
        db_.reset();
    }

    void completeDocumentStoresExactlyItsRows() {
        QCOMPARE(store(fixtureData(u"ipra_complete.xml"_qs)), 1);
        QCOMPARE(rows(*db_, kPrgColumns),
                 QStringList{u"1|44|2017-03-01|112-233-445 95|Кузнецов|Андрей|Петрович|1969-11-14|"
                             "1|1|1187|2017-02-27|1|1187.7.37/2017|2017-03-03|"
                             "3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25|t"_qs});
        // The four document groups arrive as types 2, 3, 4 and 99. The last has 0001-01-01 as its
        // end, which is stored as an ordinary date, not turned into null.
        QCOMPARE(
            rows(*db_, kEventColumns),
            (QStringList{u"1|2|t|2017-03-01|2018-03-01|Департамент здравоохранения Ивановской "
                         "области"_qs,
                         u"1|3|f|2017-04-01|2017-12-31|Департамент здравоохранения Ивановской "
                         "области"_qs,
                         u"1|4|t|2017-03-15|2019-03-01|ОБУЗ \"Ивановская областная клиническая "
                         "больница\""_qs,
                         u"1|99|t|2017-05-01|0001-01-01|Фонд социального страхования, Ивановское "
                         "региональное отделение"_qs}));
        // The store fills in the sender and the end date and leaves both resp columns null.
        QCOMPARE(rows(*db_, kMoColumns),
                 QStringList{u"1|ОБУЗ \"Городская клиническая больница № 3 г. Иваново\"|"
                             "2019-03-01|t|t"_qs});
        QCOMPARE(rows(*db_, kPersonColumns),
                 QStringList{u"1|112-233-445 95|Кузнецов|Андрей|Петрович|1969-11-14|0|0|0"_qs});
        // The document's telephone is repeated on each address. The first address has no flat, and
        // its empty field between the house and the telephone shows an empty string rather than
        // null.
        QCOMPARE(rows(*db_, kAddressColumns),
                 (QStringList{u"1|1|155800, Ивановская обл., Кинешемский р-н, г. Кинешма, ул. "
                              "Вичугская, д. 7а|г. Кинешма|ул. Вичугская|7а||8-910-555-12-34"_qs,
                              u"1|2|153002, Ивановская обл., г. Иваново, ул. Лежневская, д. 118, "
                              "корп. 2, кв. 45|г. Иваново|ул. Лежневская|118|45|"
                              "8-910-555-12-34"_qs}));
        // The title is cut to 30 characters, and the thirtieth is the space after "Российской", so
        // the stored value ends with a space.
        QCOMPARE(
            rows(*db_, kDocColumns),
            QStringList{u"1|Паспорт гражданина Российской |24 05|654321|Отделом УФМС России "
                        "по Ивановской области в Октябрьском районе г. Иваново|2014-12-02"_qs});
    }

    void representativeKeepsItsLastDocument() {
        QCOMPARE(store(fixtureData(u"ipra_representative.xml"_qs)), 1);
        // The owner is stored first and gets id 1, the representative id 2. A missing SNILS
        // becomes an empty string and a missing birth date becomes 1899-12-30.
        QCOMPARE(rows(*db_, kPersonColumns),
                 (QStringList{u"1|176-402-318 07|Иванова|Дарья|Алексеевна|2009-04-09|0|0|0"_qs,
                              u"1||Иванова|Марина|Викторовна|1899-12-30|1|0|0"_qs}));
        // Each person has a single k_doc row, so a second document for the same person replaces
        // the first. The representative's title is cut at 30 characters, in the middle of its last
        // word.
        QCOMPARE(rows(*db_, kDocColumns),
                 (QStringList{u"1|Свидетельство о рождении|I-ФО|512634|Отдел ЗАГС администрации "
                              "г. Шуя Ивановской области|2009-04-20"_qs,
                              // the identity document was stored first, then overwritten
                              u"2|Свидетельство о рождении ребен|I-ФО|512634|Отдел ЗАГС "
                              "администрации г. Шуя Ивановской области|2009-04-20"_qs}));
        // Addresses hang on the owner alone; person 2 gets none.
        QCOMPARE(db_->count(u"k_address where pid=2"_qs), 0);
    }

    void documentWithoutEndDateStoresTheZeroDate() {
        store(fixtureData(u"ipra_reg_address_only.xml"_qs));
        QCOMPARE(rows(*db_, u"select enddt from k_ipra_mo"_qs), QStringList{u"1899-12-30"_qs});
        QCOMPARE(db_->count(u"k_address"_qs), 1);
    }

    // Dropping one group must not drop the rest of the document: the group that becomes type 4 is
    // still stored, and so are the sender and the owner.
    void groupOutsideTheFourCodesIsLeftOut() {
        store(fixtureData(u"ipra_group_type_38.xml"_qs));
        QCOMPARE(rows(*db_, u"select typeid from k_ipra_evnt"_qs), QStringList{u"4"_qs});
        QCOMPARE(db_->count(u"k_ipra_mo"_qs), 1);
        QCOMPARE(db_->count(u"k_person"_qs), 1);
    }

    // Codes 34 to 36 map to the code less 32, but 37 goes to 99, so the mapping is no plain
    // subtraction. 33 and 38 test both edges of the range, and 2 shows that an already stored type
    // is not accepted as a document code.
    void storedGroupType_data() {
        QTest::addColumn<int>("documentCode");
        QTest::addColumn<int>("stored");  // -1: none
        QTest::newRow("34") << 34 << 2;
        QTest::newRow("35") << 35 << 3;
        QTest::newRow("36") << 36 << 4;
        QTest::newRow("37") << 37 << 99;
        QTest::newRow("33") << 33 << -1;
        QTest::newRow("38") << 38 << -1;
        QTest::newRow("2") << 2 << -1;
        QTest::newRow("0") << 0 << -1;
    }
    void storedGroupType() {
        QFETCH(int, documentCode);
        QFETCH(int, stored);
        // An empty optional is turned into -1, so one integer column can describe both outcomes.
        QCOMPARE(TPRG::StoredGroupType(documentCode).value_or(-1), stored);
    }

    // The first pass must report each programme as new, otherwise the zeros of the second pass
    // would prove nothing.
    void secondImportChangesNoRowCount() {
        for (const char* name : {"ipra_complete.xml", "ipra_representative.xml"}) {
            QCOMPARE(store(fixtureData(QString::fromLatin1(name))), 1);
        }
        const auto before = tableCounts(*db_);
        // Equal counts could still hide changed values, so the contents of events and persons are
        // compared too.
        const QStringList events = rows(*db_, kEventColumns), persons = rows(*db_, kPersonColumns);
        for (const char* name : {"ipra_complete.xml", "ipra_representative.xml"}) {
            QCOMPARE(store(fixtureData(QString::fromLatin1(name))), 0);
        }
        QCOMPARE(tableCounts(*db_), before);
        QCOMPARE(rows(*db_, kEventColumns), events);
        QCOMPARE(rows(*db_, kPersonColumns), persons);
    }

    void correctedFileUpdatesTheOwnerAndKeepsTheProgramme() {
        store(fixtureData(u"ipra_complete.xml"_qs));
        // The store leaves resp_mo null, so a value is put in by hand to see whether storing the
        // file again wipes it.
        db_->exec(u"update k_ipra_mo set resp_mo='Поликлиника', resp_mo_id=null"_qs);
        const QString prg = rows(*db_, kPrgColumns).join(u'\n');
        QByteArray corrected = fixtureData(u"ipra_complete.xml"_qs);
        // The fixture is raw UTF-8, so the Cyrillic text has to be encoded before it can match.
        corrected.replace(u"Кузнецов"_qs.toUtf8(), u"Кузнецов-Белый"_qs.toUtf8());
        corrected.replace("8-910-555-12-34", "8-910-777-00-00");
        // The tag is part of the pattern, so the same date standing anywhere else stays as it is.
        corrected.replace("<EndDate>2019-03-01", "<EndDate>2020-03-01");
        // The identifier is untouched, so the stored programme is found again and nothing counts
        // as new.
        QCOMPARE(store(corrected), 0);
        QCOMPARE(rows(*db_, kPrgColumns).join(u'\n'), prg);  // lname stays Кузнецов
        QCOMPARE(rows(*db_, u"select lname from k_person"_qs), QStringList{u"Кузнецов-Белый"_qs});
        QCOMPARE(rows(*db_, u"select distinct phone from k_address"_qs),
                 QStringList{u"8-910-777-00-00"_qs});
        QCOMPARE(rows(*db_, u"select concat_ws('|', enddt, resp_mo) from k_ipra_mo"_qs),
                 QStringList{u"2020-03-01|Поликлиника"_qs});  // the distribution survives
        // Both addresses were updated in place; a store that only inserted would leave four.
        QCOMPARE(db_->count(u"k_address"_qs), 2);
    }

    void overrideTableNamesTheSender() {
        const QString id = u"3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_qs;
        // Keys are compared with case: the upper-case entry for the same identifier must not be
        // picked. The leading spaces in the name check that it is stored untrimmed.
        const SenderNameOverrides overrides{{id, u"  ОБУЗ \"Замена\""_qs},
                                            {id.toUpper(), u"не этот"_qs}};
        store(fixtureData(u"ipra_complete.xml"_qs), overrides);
        store(fixtureData(u"ipra_representative.xml"_qs), overrides);  // not in the table
        QCOMPARE(rows(*db_, u"select send_mo from k_ipra_mo order by id"_qs),
                 (QStringList{u"  ОБУЗ \"Замена\""_qs,
                              u"ОБУЗ \"Шуйская центральная районная больница\", детская "
                              "поликлиника"_qs}));
    }

    // A null identifier must not look itself up in the override table, although the table has an
    // entry under the null key. The document's own sender is not stored either.
    void recordWithoutIdentifierStoresNoSender() {
        TPRG record = recordOf(fixtureData(u"ipra_complete.xml"_qs));
        record.mseId = QString();
        int added = 0;
        save(record, added, {{QString(), u"по пустому ключу"_qs}});
        QCOMPARE(added, 1);
        // A lone bar means both columns are empty strings; if either were null, concat_ws would
        // leave the bar out.
        QCOMPARE(rows(*db_,
                      u"select concat_ws('|', mseid, send_mo) from prg join k_ipra_mo on "
                      "k_ipra_mo.prgid=prg.id"_qs),
                 QStringList{u"|"_qs});
    }

    void recordWithoutGroupsStillStoresSenderAndPersons() {
        TPRG record = recordOf(fixtureData(u"ipra_complete.xml"_qs));
        record.eventGroups.clear();
        int added = 0;
        save(record, added);
        QCOMPARE(db_->count(u"k_ipra_evnt"_qs), 0);
        QCOMPARE(db_->count(u"k_ipra_mo"_qs), 1);
        QCOMPARE(db_->count(u"k_person"_qs), 1);
        QCOMPARE(db_->count(u"k_address"_qs), 2);
        QCOMPARE(db_->count(u"k_doc"_qs), 1);
        // After the save the record carries the id of its programme row, 1 in the emptied table.
        QCOMPARE(record.id, 1);
        // The ids below the programme stay the server's; the owner's row is the programme's.
        QCOMPARE(rows(*db_, u"select concat_ws('|', id, prgid, ptype) from k_person"_qs),
                 QStringList{u"1|1|0"_qs});
    }

    // Both groups have code 34 and so both become type 2; both addresses have type 5. One row of
    // each is left, holding the values of the one stored later, which for addresses is the
    // registration address.
    void repeatedGroupAndAddressCodesLeaveTheLaterOne() {
        GeneratedIpra ipra = FullIpra(3);
        ipra.groups = {{34, u"Медицинская реабилитация"_qs, true, QDate(2018, 1, 1),
                        QDate(2019, 1, 1), u"первый"_qs},
                       {34, u"Медицинская реабилитация"_qs, false, QDate(2018, 2, 2),
                        QDate(1, 1, 1), u"второй"_qs}};
        ipra.livingAddress->typeId = 5;
        ipra.regAddress->typeId = 5;
        ipra.regAddress->fullText = u"последний адрес"_qs;
        store(IpraDocument(ipra));
        QCOMPARE(rows(*db_, kEventColumns), QStringList{u"1|2|f|2018-02-02|0001-01-01|второй"_qs});
        QCOMPARE(rows(*db_, u"select concat_ws('|', atype, afull) from k_address"_qs),
                 QStringList{u"5|последний адрес"_qs});
    }

    void multiGroupMultiAddressDocument() {
        GeneratedIpra ipra = FullIpra(5);
        ipra.groups.clear();
        // Need, dates and executor are derived from the code, so values swapped between groups
        // would show. Code 35, for example, gives need false, day 5 in both months and
        // "исполнитель 35", stored as type 3.
        for (int code : {34, 35, 36, 37}) {
            ipra.groups.push_back({code, u"группа"_qs, code % 2 == 0, QDate(2018, 1, code - 30),
                                   QDate(2019, 1, code - 30), u"исполнитель %1"_qs.arg(code)});
        }
        store(IpraDocument(ipra));
        QCOMPARE(rows(*db_, kEventColumns),
                 (QStringList{u"1|2|t|2018-01-04|2019-01-04|исполнитель 34"_qs,
                              u"1|3|f|2018-01-05|2019-01-05|исполнитель 35"_qs,
                              u"1|4|t|2018-01-06|2019-01-06|исполнитель 36"_qs,
                              u"1|99|f|2018-01-07|2019-01-07|исполнитель 37"_qs}));
        QCOMPARE(rows(*db_,
                      u"select concat_ws('|', pid, atype, phone) from k_address order by "
                      "atype"_qs),
                 (QStringList{u"1|1|8-910-000-00-01"_qs, u"1|2|8-910-000-00-01"_qs}));
        // With a representative present as well, docid and addrid stay 0: the links run from k_doc
        // and k_address to the person, through pid.
        QCOMPARE(rows(*db_,
                      u"select concat_ws('|', ptype, docid, addrid) from k_person order "
                      "by ptype"_qs),
                 (QStringList{u"0|0|0"_qs, u"1|0|0"_qs}));
    }

    // A longer value keeps its first N characters, down to the stored row.
    void capacities_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("unit");
        // The first unit takes one UTF-16 unit per character and the second takes two, so a limit
        // counted in UTF-16 units would pass with the first and fail with the second.
        for (const QString& unit : {u"Щ"_qs, u"𝔄"_qs /* outside Windows-1251: a pair */}) {
            for (size_t k = 0; k < capacityCases().size(); ++k) {
                QTest::addRow("%s, %s", capacityCases()[k].name, qPrintable(unit))
                    << int(k) << unit;
            }
        }
    }
    void capacities() {
        QFETCH(int, index);
        QFETCH(QString, unit);
        const CapacityCase& c = capacityCases()[size_t(index)];
        // Well over the largest limit of 254 either way: with the pair, 1000 UTF-16 units are 250
        // repeats of three characters, and the cut splits no pair.
        const QString longText = repeated(u"ab"_qs + unit, 1000);
        // The change functions dereference the registration address and the representative and
        // take the first group, so the document needs every part.
        GeneratedIpra ipra = FullIpra(11);
        c.change(ipra, longText);
        store(IpraDocument(ipra));
        // One element per character, so the expected text is cut by characters. For a limit of 30,
        // "ab𝔄" repeated gives ten whole repeats, 40 UTF-16 units; a cut at 30 UTF-16 units would
        // keep only 23 characters.
        const QList<uint> characters = longText.toUcs4();
        QCOMPARE(rows(*db_, QString::fromUtf8(c.sql)),
                 QStringList{QString::fromUcs4(
                     reinterpret_cast<const char32_t*>(characters.constData()), c.length)});
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
