/*
 * Generates documents from an index and options, turns them into XML text, and checks them both by
 * reading the text back and by looking at the generated values. For the read-back, expectedFields
 * flattens a generated value into a map from field key to text, parsedFields gets the same kind of
 * map through the reader, and the two maps are compared whole. Other tests cover repeatability,
 * the spread of values over many indices, dates relative to a given day, the choice of senders and
 * files written to a folder. The test class holds no state, so its tests do not depend on their
 * order.
 */
#include "import/ipra_apply.h"
#include "import/record_fields.h"
#include "records/deadline_alert.h"
#include "support/ipra_generator.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

using Fields = QMap<QString, QString>;

// An invalid date is written as 30.12.1899, the zero day of OLE-style dates, so a date missing
// from the document compares equal to an unset date in the record.
QString day(const QDate& date) {
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : u"30.12.1899"_s;
}

// Keys are made by plain concatenation, so the prefix must bring its own dot, as in
// "owner.documents[0].". The cuts are the lengths expected in the record; a generated issuer of
// 160 characters is expected back with 150.
void addDoc(Fields& f, const QString& at, const GeneratedDoc& d) {
    f[at + u"title"_s] = d.title.left(30);
    f[at + u"series"_s] = d.series.left(30);
    f[at + u"number"_s] = d.number.left(30);
    f[at + u"issuer"_s] = d.issuer.left(150);
    f[at + u"issueDate"_s] = day(d.issueDate);
}

// Both ids are expected as 0. The person type tells the two callers apart: 0 for the owner, 1 for
// the representative.
void addPersonBase(Fields& f, const QString& at, int personType) {
    f[at + u"id"_s] = u"0"_s;
    f[at + u"prgId"_s] = u"0"_s;
    f[at + u"personType"_s] = QString::number(personType);
}

// The record a generated document must read into, by the reading rules, written out
// independently of the reader.
Fields expectedFields(const GeneratedIpra& g) {
    // Maps are compared whole, so fields the generator does not vary, such as recover and
    // eventDetails, must be listed too. A snils like 123-456-789 01 has 14 characters and passes
    // its cut of 15 unchanged.
    Fields f{{u"id"_s, u"0"_s},
             {u"developDate"_s, day(g.developDate)},
             {u"snils"_s, g.snils.left(15)},
             {u"lastName"_s, g.lastName.left(30)},
             {u"firstName"_s, g.firstName.left(30)},
             {u"secondName"_s, g.secondName.left(30)},
             {u"birthDate"_s, day(g.birthDate)},
             {u"gender"_s, g.male ? u"1"_s : u"2"_s},
             {u"protocolNum"_s, g.protocolNum.left(20)},
             {u"protocolDate"_s, day(g.protocolDate)},
             {u"number"_s, g.number.left(20)},
             {u"issueDate"_s, day(g.issueDate)},
             {u"mseId"_s, g.id},
             {u"senderName"_s, g.senderName.left(254)},
             {u"recover"_s, QString()},
             {u"compens"_s, QString()},
             {u"eventDetails"_s, u"0"_s},
             {u"endDate"_s, day(g.endDate)}};
    // The bare key holds the count and the indexed keys hold the elements: two groups give
    // eventGroups=2 with entries under [0] and [1]. A lost or added group therefore changes both
    // the count and the set of keys.
    f[u"eventGroups"_s] = QString::number(g.groups.size());
    for (size_t i = 0; i < g.groups.size(); ++i) {
        const GeneratedGroup& group = g.groups[i];
        const QString at = u"eventGroups[%1]."_s.arg(i);
        f[at + u"typeId"_s] = QString::number(group.typeId);
        f[at + u"prgId"_s] = u"0"_s;
        f[at + u"name"_s] = group.typeName.left(250);
        f[at + u"need"_s] = group.need ? u"true"_s : u"false"_s;
        f[at + u"periodFrom"_s] = day(group.periodFrom);
        f[at + u"periodTo"_s] = day(group.periodTo);
        // Expected uncut, unlike the name. The reader passes on at most 254 characters of a value,
        // so this equality holds only for executors up to that length.
        f[at + u"executor"_s] = group.executor;
    }
    // The owner repeats the identity fields of the record. Copying them from the map rather than
    // from g carries over the cuts already made.
    addPersonBase(f, u"owner."_s, 0);
    f[u"owner.snils"_s] = f[u"snils"_s];
    f[u"owner.lastName"_s] = f[u"lastName"_s];
    f[u"owner.firstName"_s] = f[u"firstName"_s];
    f[u"owner.secondName"_s] = f[u"secondName"_s];
    f[u"owner.birthDate"_s] = f[u"birthDate"_s];
    // Of several phones the last one counts; no phone gives an empty text.
    f[u"owner.phone"_s] = g.phones.isEmpty() ? QString() : g.phones.last().left(20);
    int addresses = 0;
    // The living address comes before the registration address. The index advances only for an
    // address that is present, so a registration address on its own gets [0], not [1].
    for (const auto* a : {&g.livingAddress, &g.regAddress}) {
        if (!*a) {
            continue;
        }
        const QString at = u"owner.addresses[%1]."_s.arg(addresses++);
        // The expected type is the remainder by 256, as a one-byte field would hold it: an id of
        // 300 is expected as 44.
        f[at + u"addressType"_s] = QString::number((*a)->typeId % 256);
        f[at + u"fullText"_s] = (*a)->fullText.left(150);
        f[at + u"place"_s] = (*a)->place.left(30);
        f[at + u"street"_s] = (*a)->street.left(30);
        f[at + u"house"_s] = (*a)->house.left(10);
        f[at + u"appartment"_s] = (*a)->appartment.left(10);
        f[at + u"phone"_s] = QString();
    }
    f[u"owner.addresses"_s] = QString::number(addresses);
    f[u"owner.documents"_s] = u"1"_s;
    addDoc(f, u"owner.documents[0]."_s, g.identityDoc);
    // Without a representative the map has the single entry "none" and no keys below
    // "representative.", so a person read by mistake shows up as extra keys.
    if (!g.representative) {
        f[u"representative"_s] = u"none"_s;
        return f;
    }
    const GeneratedRepresentative& r = *g.representative;
    addPersonBase(f, u"representative."_s, 1);
    f[u"representative.snils"_s] = QString();
    f[u"representative.lastName"_s] = r.lastName.left(30);
    f[u"representative.firstName"_s] = r.firstName.left(30);
    f[u"representative.secondName"_s] = r.secondName.left(30);
    f[u"representative.phone"_s] = QString();
    f[u"representative.birthDate"_s] = u"30.12.1899"_s;
    f[u"representative.addresses"_s] = u"0"_s;
    // The documents are indexed, so their order matters: identity first, then the paper that gives
    // authority.
    f[u"representative.documents"_s] = u"2"_s;
    addDoc(f, u"representative.documents[0]."_s, r.identityDoc);
    addDoc(f, u"representative.documents[1]."_s, r.authorityDoc);
    return f;
}

// A failed read gives a map with the reason as its only entry. No expected map has the key
// "failure", so the comparison cannot pass by accident.
Fields parsedFields(const QByteArray& document) {
    TPRG record;
    const IpraReadResult result = ReadIpraRecordData(document, record);
    return result.isRead() ? RecordFields(record) : Fields{{u"failure"_s, result.reason}};
}

}  // namespace

class TestIpraGenerator : public QObject {
    Q_OBJECT

  private slots:
    // One row per index, so a failure names its index and the other rows still run.
    void documentsReadIntoTheirValues_data() {
        QTest::addColumn<int>("index");
        for (int index = 0; index < 200; ++index) {
            QTest::addRow("%d", index) << index;
        }
    }

    void documentsReadIntoTheirValues() {
        QFETCH(int, index);
        const GeneratedIpra ipra = GenerateIpra(index);
        QCOMPARE(parsedFields(IpraDocument(ipra)), expectedFields(ipra));
    }

    // The options are given as seed, number of senders and day. The last check keeps the sender
    // count at 10 on both sides, so only the seed can account for the difference.
    void sameSeedAndIndexGiveTheSameDocument() {
        QCOMPARE(IpraDocument(GenerateIpra(7)), IpraDocument(GenerateIpra(7)));
        QVERIFY(IpraDocument(GenerateIpra(7)) != IpraDocument(GenerateIpra(8)));
        QVERIFY(IpraDocument(GenerateIpra(7, {2, 10})) != IpraDocument(GenerateIpra(7, {1, 10})));
    }

    void documentsLookLikeRealOnes() {
        QSet<QString> ids;
        QSet<QString> snils;
        QSet<int> groupCounts;
        int withRepresentative = 0;
        for (int index = 0; index < 1000; ++index) {
            const GeneratedIpra ipra = GenerateIpra(index);
            ids.insert(ipra.id);
            snils.insert(ipra.snils);
            groupCounts.insert(int(ipra.groups.size()));
            withRepresentative += ipra.representative ? 1 : 0;
            QCOMPARE(ipra.id, ipra.id.toLower());
            QVERIFY2(
                QRegularExpression(u"^\\d{3}-\\d{3}-\\d{3} \\d{2}$"_s).match(ipra.snils).hasMatch(),
                qPrintable(ipra.snils));
        }
        // Sets drop duplicates, so a size of 1000 after 1000 insertions means that no id or snils
        // was repeated.
        QCOMPARE(ids.size(), 1000);
        QCOMPARE(snils.size(), 1000);
        // Equality of sets asks for both directions: each count from 1 to 4 occurs, and no
        // document has 0 or 5 groups.
        QCOMPARE(groupCounts, (QSet<int>{1, 2, 3, 4}));
        QVERIFY(withRepresentative > 200 && withRepresentative < 500);

        // The size is checked on a document filled up to four groups. Copying front() needs at
        // least one group, which the set of counts above has just established for this index.
        GeneratedIpra full = GenerateIpra(1);
        while (full.groups.size() < 4) {
            full.groups.push_back(full.groups.front());
        }
        const QByteArray text = IpraDocument(full);
        QVERIFY2(text.size() > 8000 && text.size() < 14000, QByteArray::number(text.size()));
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tIPRA xmlns:ct="));
        QVERIFY(text.contains("\n  <Person>\n    <Id>"));
        QVERIFY(text.contains("<Email />"));
        QVERIFY(text.contains("&quot;"));  // odd indices write quotes as entities
        QVERIFY(!IpraDocument(GenerateIpra(2)).contains("&quot;"));
    }

    // Dated around the day given: the lists and tabs of a demo show every colour, and no
    // document is dated before its holder's birth or after that day.
    void datesLieAroundToday_data() {
        // Besides the default day, the rows take calendar edges where shifting by months or years
        // is delicate: 29 February has no counterpart in 2031 or 2033, and the turns of a year
        // change the year with a single day.
        QTest::addColumn<QDate>("today");
        QTest::newRow("default") << IpraGeneratorOptions().today;
        QTest::newRow("winter") << QDate(2026, 12, 21);
        QTest::newRow("leap day") << QDate(2032, 2, 29);
        QTest::newRow("first of a year") << QDate(2027, 1, 1);
        QTest::newRow("last of a year") << QDate(2027, 12, 31);
    }
    void datesLieAroundToday() {
        QFETCH(QDate, today);
        const int alert = 3;  // the demo database's AlertPeriod
        const Day now = dayOfDate(today);
        // Each document lands in exactly one of the first five counters. An end date equal to
        // today counts as ahead, so it can be soon or later but not lately or longAgo.
        int soon = 0, lately = 0, longAgo = 0, endless = 0, later = 0;
        int pinkTabs = 0, endlessGroups = 0;
        for (int index = 0; index < 300; ++index) {
            const GeneratedIpra g = GenerateIpra(index, {1, 4, today});
            const QString at = u"index %1: "_s.arg(index);
            if (!g.endDate.isValid()) {
                ++endless;
            } else {
                const bool pink = WithinAlertPeriod(dayOfDate(g.endDate), now, alert);
                if (g.endDate >= today)
                    ++(pink ? soon : later);
                else
                    ++(pink ? lately : longAgo);
            }
            for (const GeneratedGroup& group : g.groups) {
                // The date 01.01.0001 is a valid QDate that marks a group without end. Such a
                // group must have no start either; the others must have started by today and end
                // after they start.
                if (group.periodTo == QDate(1, 1, 1)) {
                    QVERIFY2(!group.periodFrom.isValid(), qPrintable(at));
                    ++endlessGroups;
                } else {
                    QVERIFY2(group.periodFrom <= today && group.periodFrom < group.periodTo,
                             qPrintable(at));
                    pinkTabs += WithinAlertPeriod(dayOfDate(group.periodTo), now, alert);
                }
            }
            // Birth is strictly before the protocol, while protocol, development, issue and today
            // may fall on the same day.
            QVERIFY2(g.birthDate < g.protocolDate && g.protocolDate <= g.developDate &&
                         g.developDate <= g.issueDate && g.issueDate <= today,
                     qPrintable(at));
            QVERIFY2(!g.endDate.isValid() || g.developDate < g.endDate, qPrintable(at));
            // Documents: after the birth of their holder, not after the programme.
            const GeneratedDoc& id = g.identityDoc;
            QVERIFY2(id.issueDate > g.birthDate && id.issueDate <= g.issueDate, qPrintable(at));
            // A passport needs a holder of at least 14: someone born on 10.05.2010 may have one
            // dated 10.05.2024 but not the day before. The only other title accepted is the birth
            // certificate.
            if (id.title.startsWith(u"Паспорт"_s))
                QVERIFY2(id.issueDate >= g.birthDate.addYears(14), qPrintable(at));
            else
                QCOMPARE(id.title, u"Свидетельство о рождении"_s);
            if (g.representative) {
                QVERIFY2(g.representative->identityDoc.issueDate <= g.issueDate, qPrintable(at));
                // The authority paper is measured against the owner's birth, since it concerns the
                // person represented.
                QVERIFY2(g.representative->authorityDoc.issueDate > g.birthDate &&
                             g.representative->authorityDoc.issueDate <= g.issueDate,
                         qPrintable(at));
            }
        }
        // Of 300: pink rows ahead and behind, rows overdue beyond the alert, rows without
        // end, rows in their state colour; pink tabs and tabs «Бессрочно».
        const QString counts = u"soon %1, lately %2, long ago %3, endless %4, later %5"_s.arg(soon)
                                   .arg(lately)
                                   .arg(longAgo)
                                   .arg(endless)
                                   .arg(later);
        // The minimums add up to 195 of the 300 documents, which leaves 105 free to fall into any
        // of the five counters.
        QVERIFY2(soon >= 45 && lately >= 15 && longAgo >= 15 && endless >= 30 && later >= 90,
                 qPrintable(counts));
        // These two count groups, not documents, so one document can add several.
        QVERIFY2(pinkTabs >= 50 && endlessGroups >= 50,
                 qPrintable(u"%1 %2"_s.arg(pinkTabs).arg(endlessGroups)));
    }

    void sameSeedAndDayGiveTheSameDocument() {
        const IpraGeneratorOptions a{1, 4, QDate(2026, 12, 21)};
        IpraGeneratorOptions b = a;
        QCOMPARE(IpraDocument(GenerateIpra(3, a)), IpraDocument(GenerateIpra(3, b)));
        // Moving the day by one must change the text and carry the end date along: an end of
        // 10.03.2027 would become 11.03.2027.
        b.today = a.today.addDays(1);
        QVERIFY(IpraDocument(GenerateIpra(3, a)) != IpraDocument(GenerateIpra(3, b)));
        QCOMPARE(GenerateIpra(3, b).endDate, GenerateIpra(3, a).endDate.addDays(1));
    }

    void sendersComeFromTheFirstK() {
        QSet<QString> senders;
        for (int index = 0; index < 200; ++index) {
            senders.insert(GenerateIpra(index, {1, 3}).senderName);
        }
        // With a sender count of 3, the 200 documents must use each of the names 0, 1 and 2 and no
        // other.
        QCOMPARE(senders, (QSet<QString>{GeneratedSenderName(0), GeneratedSenderName(1),
                                         GeneratedSenderName(2)}));
        QVERIFY(GeneratedSenderName(0) != GeneratedSenderName(4));
    }

    void folderHoldsReadableFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder does not exist yet, so writing into it has to create it.
        const QString folder = dir.filePath(u"in"_s);
        const QStringList paths = WriteIpraFolder(folder, 25, {5, 4});
        QCOMPARE(paths.size(), 25);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 25);
        // The paths must come back in index order, because file number index is compared with the
        // document generated for that index under the same options.
        for (int index = 0; index < paths.size(); ++index) {
            TPRG record;
            const IpraReadResult result = ReadIpraRecord(paths[index], record);
            QVERIFY2(result.isRead(), qPrintable(result.reason));
            QCOMPARE(record.mseId.text(), GenerateIpra(index, {5, 4}).id);
        }
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestIpraGenerator)
#include "test_ipra_generator.moc"
