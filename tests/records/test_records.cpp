#include "records/event_detail.h"
#include "records/prg.h"

#include <QTest>

using namespace korvel;

// The capacities the database columns are built for.
static_assert(decltype(TPRG::snils)::kCapacity == 15);
static_assert(decltype(TPRG::lastName)::kCapacity == 30);
static_assert(decltype(TPRG::firstName)::kCapacity == 30);
static_assert(decltype(TPRG::secondName)::kCapacity == 30);
static_assert(decltype(TPRG::protocolNum)::kCapacity == 20);
static_assert(decltype(TPRG::number)::kCapacity == 20);
static_assert(decltype(TPRG::mseId)::kCapacity == 36);
static_assert(decltype(TPRG::recover)::kCapacity == 20);
static_assert(decltype(TPRG::compens)::kCapacity == 20);
static_assert(decltype(TPerson::snils)::kCapacity == 15);
static_assert(decltype(TPerson::lastName)::kCapacity == 30);
static_assert(decltype(TPerson::phone)::kCapacity == 20);
static_assert(decltype(TAddress::fullText)::kCapacity == 150);
static_assert(decltype(TAddress::place)::kCapacity == 30);
static_assert(decltype(TAddress::street)::kCapacity == 30);
static_assert(decltype(TAddress::house)::kCapacity == 10);
static_assert(decltype(TAddress::appartment)::kCapacity == 10);
static_assert(decltype(TAddress::phone)::kCapacity == 20);
static_assert(decltype(TDoc::title)::kCapacity == 30);
static_assert(decltype(TDoc::issuer)::kCapacity == 150);
static_assert(decltype(TEventGroup::name)::kCapacity == 250);

namespace {

const QString kGrin = QString::fromUtf16(u"\U0001F600");  // one character, two code units

QString letters(int count, QChar letter = u'Ж') {
    return QString(count, letter);
}

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT

  private slots:
    void boundedTextKeepsFirstCharacters_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("shorter") << QStringLiteral("Кузнецов") << QStringLiteral("Кузнецов");
        QTest::newRow("exactly 30") << letters(30) << letters(30);
        QTest::newRow("31 cut to 30") << letters(31) << letters(30);
        QTest::newRow("300 cut to 30") << letters(300) << letters(30);
        QTest::newRow("pair as 30th character kept whole")
            << letters(29) + kGrin + u'x' << letters(29) + kGrin;
        QTest::newRow("pair as 31st character dropped whole") << letters(30) + kGrin << letters(30);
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
        QCOMPARE(BoundedText<30>(value).text(), kept);
    }

    void longSurnameCutInProgrammeAndOwner() {
        const QString surname = QStringLiteral("Голенищева-Кутузова-Смоленского");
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

    void addressTypeTakenModulo256() {
        QFETCH(int, code);
        QFETCH(int, held);
        TAddress address;
        address.addressType = addressTypeByte(code);
        QCOMPARE(int(address.addressType), held);
    }

    void freshProgrammeIsEmpty() {
        const TPRG record;
        QCOMPARE(record.id, 0);
        QCOMPARE(record.developDate, kNoDate);
        QCOMPARE(dayText(record.endDate), QStringLiteral("30.12.1899"));
        QCOMPARE(record.gender, quint8(0));
        QVERIFY(record.mseId.isEmpty());
        QVERIFY(record.senderName.isEmpty());
        QVERIFY(record.eventGroups.empty());
        QVERIFY(record.eventDetails.empty());
        QVERIFY(!record.owner);
        QVERIFY(!record.representative);
    }

    void freshPartsAreEmpty() {
        const TPerson person;
        QCOMPARE(person.id, 0);
        QCOMPARE(person.personType, quint8(0));
        QCOMPARE(person.birthDate, kNoDate);
        QVERIFY(person.addresses.empty());
        QVERIFY(person.documents.empty());
        const TEventGroup group;
        QCOMPARE(group.typeId, 0);
        QVERIFY(!group.need);
        QCOMPARE(group.periodTo, kNoDate);
        const TDoc doc;
        QCOMPARE(doc.issueDate, kNoDate);
        const TEventDetail detail;
        QCOMPARE(detail.state, quint8(0));
        QCOMPARE(detail.doneDate, kNoDate);
    }

    void eventDetailTakesIdsInArgumentOrder() {
        const TEventDetail detail(17, 99, 5);
        QCOMPARE(detail.prgId, 17);
        QCOMPARE(detail.typeId, 99);
        QCOMPARE(detail.subtypeId, 5);
        QCOMPARE(detail.id, 0);
        QCOMPARE(detail.dictionaryId, 0);
    }

    void datesBeforeDayZeroAreExact() {
        TEventGroup group;
        group.periodTo = kEndless;
        QCOMPARE(dateOfDay(group.periodTo), QDate(1, 1, 1));
        QCOMPARE(dayText(group.periodTo), QStringLiteral("01.01.0001"));
        QCOMPARE(dayOfDate(QDate(1899, 12, 29)), -1);
    }

    void personOwnsWhatIsAdded() {
        TPerson person;
        TAddress& first = person.AddAddress(std::make_unique<TAddress>());
        first.addressType = 2;
        person.AddAddress(std::make_unique<TAddress>()).addressType = 1;
        person.AddDocument(std::make_unique<TDoc>()).title = QStringLiteral("Паспорт");
        QCOMPARE(person.addresses.size(), size_t(2));
        QCOMPARE(person.addresses[0].get(), &first);
        QCOMPARE(int(person.addresses[1]->addressType), 1);
        QCOMPARE(person.documents.front()->title.text(), QStringLiteral("Паспорт"));
    }

    void emptyRecordsAreDestroyedCleanly() {
        { TPRG record; }
        { TPerson person; }
        auto record = std::make_unique<TPRG>();
        record.reset();
        QVERIFY(!record);
    }

    void filledProgrammeDestroysItsTree() {
        auto record = std::make_unique<TPRG>();
        record->owner = std::make_unique<TPerson>();
        record->owner->AddAddress(std::make_unique<TAddress>());
        record->owner->AddDocument(std::make_unique<TDoc>());
        record->representative = std::make_unique<TPerson>();
        record->representative->AddDocument(std::make_unique<TDoc>());
        record->eventGroups.push_back(std::make_unique<TEventGroup>());
        record->eventDetails.push_back(std::make_unique<TEventDetail>(1, 2, 0));
        TPRG moved = std::move(*record);
        record.reset();
        QCOMPARE(moved.eventDetails.size(), size_t(1));
        QCOMPARE(moved.owner->addresses.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
