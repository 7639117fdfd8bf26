/*
 * Checks how the record types hold text, day numbers and ownership. The width tests are table
 * driven: kept() turns a field into a function that stores a text in a fresh record and reads it
 * back, and columnWidth() reads the limit to expect from the schema file at run time, so a column
 * changed there without its field makes a row fail. The ownership test relies on the global new
 * and delete defined here, which keep a running count of live allocations.
 */
#include "records/event_detail.h"
#include "records/prg.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

using namespace korvel;

// Every object the test program allocates with new, counted, so that a test can see a
// record tree freed whole.
namespace {
// Atomic because the operators below serve the whole program, so a thread other than the test's
// own may allocate while a test runs.
std::atomic<long> g_liveAllocations{0};
}  // namespace

// A request for 0 bytes asks malloc for 1, since malloc(0) may return null and would then look
// like a failed allocation. The count rises only once memory has been obtained. Array new reaches
// this operator as well, through its default definition.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) {
        ++g_liveAllocations;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    // Deleting null is legal and must not lower the count.
    if (p) {
        --g_liveAllocations;
        std::free(p);
    }
}
// The compiler may call this sized form instead of the plain one. Passing it on keeps one place
// that lowers the count and matches free with malloc.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

const QString kGrin = QString::fromUtf16(u"\U0001F600");  // one character, two code units

// The default letter is one UTF-16 unit but two bytes in UTF-8, so a limit counted in bytes by
// mistake would give a shorter text than expected.
QString letters(int count, QChar letter = u'Ж') {
    return QString(count, letter);
}

// What a field keeps of the text put into it.
using Keep = std::function<QString(const QString&)>;
// Takes a pointer to member, so one template serves every record type. Each call of the result
// builds its own record, so nothing is left over from an earlier value. The record needs a default
// constructor, and the field must accept a QString and offer text().
template <class Record, class Field>
Keep kept(Field Record::*field) {
    return [field](const QString& value) {
        Record record;
        record.*field = value;
        return (record.*field).text();
    };
}

// The width of a varchar column as db/schema.sql creates it; 0 when there is none.
int columnWidth(const QString& table, const QString& column) {
    QFile file(QStringLiteral(KORVEL_SCHEMA));
    // An unreadable schema gives -1 and a missing table or column 0; the caller's check for a
    // width above 0 fails on both.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString schema = QString::fromUtf8(file.readAll());
    // The blank and bracket after the name keep a table whose name merely starts with the one
    // sought from matching.
    const qsizetype at = schema.indexOf(u"CREATE TABLE IF NOT EXISTS %1 ("_qs.arg(table));
    if (at < 0)
        return 0;
    // The search ends with this table's definition, so a column of the same name in a later table
    // is not taken for this one.
    const QString body = schema.mid(at, schema.indexOf(u");"_qs, at) - at);
    // The name must open its line and be followed by varchar: a line "title varchar(80)," would
    // give 80, while a longer name that ends in "title", or a column of another type, gives 0.
    const QRegularExpression re(u"\\n\\s*%1\\s+varchar\\((\\d+)\\)"_qs.arg(column));
    const QRegularExpressionMatch m = re.match(body);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

// A slot ending in _data fills the table for the test of the same name, and Qt Test runs that test
// once per row.
class TestRecords : public QObject {
    Q_OBJECT

  private slots:
    // A field keeps as much as the column it is stored in holds: no more (the statement
    // would fail) and no less (the text would lose characters it could keep).
    void fieldsKeepWhatTheirColumnHolds_data() {
        // Each row below must stream its values in the order and with the types of these columns.
        QTest::addColumn<Keep>("keep");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("prg snils") << kept(&TPRG::snils) << u"prg"_qs << u"snils"_qs;
        QTest::newRow("prg last name") << kept(&TPRG::lastName) << u"prg"_qs << u"lname"_qs;
        QTest::newRow("prg first name") << kept(&TPRG::firstName) << u"prg"_qs << u"fname"_qs;
        QTest::newRow("prg patronymic") << kept(&TPRG::secondName) << u"prg"_qs << u"sname"_qs;
        QTest::newRow("protocol number") << kept(&TPRG::protocolNum) << u"prg"_qs << u"docnum"_qs;
        QTest::newRow("programme number") << kept(&TPRG::number) << u"prg"_qs << u"prgnum"_qs;
        QTest::newRow("document id") << kept(&TPRG::mseId) << u"prg"_qs << u"mseid"_qs;
        QTest::newRow("person snils") << kept(&TPerson::snils) << u"k_person"_qs << u"snils"_qs;
        QTest::newRow("person last name")
            << kept(&TPerson::lastName) << u"k_person"_qs << u"lname"_qs;
        QTest::newRow("person first name")
            << kept(&TPerson::firstName) << u"k_person"_qs << u"fname"_qs;
        QTest::newRow("person patronymic")
            << kept(&TPerson::secondName) << u"k_person"_qs << u"sname"_qs;
        QTest::newRow("person phone, on every address")
            << kept(&TPerson::phone) << u"k_address"_qs << u"phone"_qs;
        QTest::newRow("address text")
            << kept(&TAddress::fullText) << u"k_address"_qs << u"afull"_qs;
        QTest::newRow("place") << kept(&TAddress::place) << u"k_address"_qs << u"place"_qs;
        QTest::newRow("street") << kept(&TAddress::street) << u"k_address"_qs << u"street"_qs;
        QTest::newRow("house") << kept(&TAddress::house) << u"k_address"_qs << u"house"_qs;
        QTest::newRow("flat") << kept(&TAddress::appartment) << u"k_address"_qs << u"appart"_qs;
        QTest::newRow("document title") << kept(&TDoc::title) << u"k_doc"_qs << u"title"_qs;
        QTest::newRow("document series") << kept(&TDoc::series) << u"k_doc"_qs << u"series"_qs;
        QTest::newRow("document number") << kept(&TDoc::number) << u"k_doc"_qs << u"numb"_qs;
        QTest::newRow("document issuer") << kept(&TDoc::issuer) << u"k_doc"_qs << u"issuer"_qs;
    }
    void fieldsKeepWhatTheirColumnHolds() {
        QFETCH(Keep, keep);
        QFETCH(QString, table);
        QFETCH(QString, column);
        const int width = columnWidth(table, column);
        QVERIFY2(width > 0, qPrintable(u"no varchar column %1.%2"_qs.arg(table, column)));
        // 300 letters must shrink to the width and a text of just that width must come back whole.
        // A column wider than 300 would fail here, since the text cannot grow.
        QCOMPARE(keep(letters(300)), letters(width));
        QCOMPARE(keep(letters(width)), letters(width));
    }

    // Fields no column bounds keep what the reading rules give them.
    void fieldsWithoutAColumnKeepTheirCapacity_data() {
        QTest::addColumn<Keep>("keep");
        QTest::addColumn<int>("capacity");
        QTest::newRow("recover") << kept(&TPRG::recover) << 20;
        QTest::newRow("compens") << kept(&TPRG::compens) << 20;
        QTest::newRow("address phone") << kept(&TAddress::phone) << 20;
        QTest::newRow("group name") << kept(&TEventGroup::name) << 250;
    }
    void fieldsWithoutAColumnKeepTheirCapacity() {
        QFETCH(Keep, keep);
        QFETCH(int, capacity);
        QCOMPARE(keep(letters(300)), letters(capacity));
    }

    void boundedTextKeepsFirstCharacters_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("shorter") << QStringLiteral("Кузнецов") << QStringLiteral("Кузнецов");
        QTest::newRow("exactly 30") << letters(30) << letters(30);
        QTest::newRow("31 cut to 30") << letters(31) << letters(30);
        QTest::newRow("300 cut to 30") << letters(300) << letters(30);
        // 29 letters and the pair make 30 characters in 31 code units. A cut after 30 units would
        // leave half of the pair.
        QTest::newRow("pair as 30th character kept whole")
            << letters(29) + kGrin + u'x' << letters(29) + kGrin;
        // Here the pair takes units 31 and 32; a limit of 31 units would keep its first half.
        QTest::newRow("pair as 31st character dropped whole") << letters(30) + kGrin << letters(30);
        // 31 pairs are 62 code units, and the 30 kept are 60, not 30.
        QTest::newRow("pairs counted as one character each")
            << QString(kGrin).repeated(31) << QString(kGrin).repeated(30);
        QTest::newRow("characters outside Windows-1251 kept")
            << QStringLiteral("Әлиева Ǆ 中文 Ñ") << QStringLiteral("Әлиева Ǆ 中文 Ñ");
    }

    void boundedTextKeepsFirstCharacters() {
        QFETCH(QString, value);
        QFETCH(QString, kept);
        BoundedText<30> field;
        field = value;
        QCOMPARE(field.text(), kept);
        // Construction from a string has to apply the same limit as assignment, so both routes are
        // tested.
        QCOMPARE(BoundedText<30>(value).text(), kept);
    }

    void longSurnameCutInProgrammeAndOwner() {
        const QString surname = QStringLiteral("Голенищева-Кутузова-Смоленского");
        // Guards the test text itself: it must be one character over 30, or the cut would not
        // show.
        QCOMPARE(surname.size(), 31);
        TPRG record;
        record.owner = std::make_unique<TPerson>();
        record.lastName = surname;
        record.owner->lastName = surname;
        QCOMPARE(record.lastName.text(), surname.left(30));
        QCOMPARE(record.owner->lastName.text(), surname.left(30));
    }

    void longIdentifierCutTo36() {
        TPRG record;
        // 37 characters: an identifier of 36 and a trailing X, which must be the one that is lost.
        record.mseId = QStringLiteral("3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25X");
        QCOMPARE(record.mseId.text(), QStringLiteral("3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"));
    }

    void addressTypeTakenModulo256_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("held");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("255") << 255 << 255;
        QTest::newRow("256") << 256 << 0;
        QTest::newRow("258") << 258 << 2;
        QTest::newRow("-1") << -1 << 255;
    }

    // The code wraps round instead of stopping at the ends: 258 - 256 = 2 and -1 + 256 = 255. The
    // held value is cast to int so that numbers are compared, not a character type.
    void addressTypeTakenModulo256() {
        QFETCH(int, code);
        QFETCH(int, held);
        TAddress address;
        address.addressType = addressTypeByte(code);
        QCOMPARE(int(address.addressType), held);
    }

    // Day 0 is 30.12.1899, so the day before it is -1. The endless mark lies far below zero, on
    // 01.01.0001, and must survive the conversion in order to be told from a real date.
    void datesBeforeDayZeroAreExact() {
        TEventGroup group;
        group.periodTo = kEndless;
        QCOMPARE(dateOfDay(group.periodTo), QDate(1, 1, 1));
        QCOMPARE(dayText(group.periodTo), QStringLiteral("01.01.0001"));
        QCOMPARE(dayOfDate(QDate(1899, 12, 29)), -1);
    }

    // A record owns its tree: destroying it, or what it was moved into, frees every person,
    // address, document, group and event it holds, and nothing twice.
    void aRecordFreesItsWholeTree_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("destroyed") << false;
        QTest::newRow("moved, then both destroyed") << true;
    }
    void aRecordFreesItsWholeTree() {
        QFETCH(bool, moved);
        // Taken before the inner block. All the records live inside that block, so their
        // destructors have run by the time the count is compared again.
        const long before = g_liveAllocations;
        {
            auto record = std::make_unique<TPRG>();
            record->owner = std::make_unique<TPerson>();
            record->owner->AddAddress(std::make_unique<TAddress>());
            record->owner->AddAddress(std::make_unique<TAddress>());
            record->owner->AddDocument(std::make_unique<TDoc>());
            record->representative = std::make_unique<TPerson>();
            record->representative->AddDocument(std::make_unique<TDoc>());
            record->representative->AddDocument(std::make_unique<TDoc>());
            for (int type : {34, 35, 36, 37}) {
                record->eventGroups.push_back(std::make_unique<TEventGroup>());
                record->eventGroups.back()->typeId = type;
                record->eventDetails.push_back(std::make_unique<TEventDetail>(1, type, 0));
            }
            // Sixteen objects have been made by now: the record, two persons, two addresses, three
            // documents, four groups and four events. The check shows that the counting works;
            // without it the final comparison could pass with nothing counted.
            QVERIFY(g_liveAllocations - before >= 15);
            if (moved) {
                TPRG other = std::move(*record);
                // The emptied source is destroyed while the new record still holds the tree. The
                // sizes checked next show that this took nothing with it; the tree itself goes at
                // the end of this block.
                record.reset();
                QCOMPARE(other.eventDetails.size(), size_t(4));
                QCOMPARE(other.owner->addresses.size(), size_t(2));
            }
        }
        // A higher count means something was left behind, a lower one that more was freed than
        // this test allocated.
        QCOMPARE(long(g_liveAllocations), before);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
