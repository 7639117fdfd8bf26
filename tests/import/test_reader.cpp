/*
 * Checks the reading of documents at two levels: the key and value texts handed to a callback, and
 * the record filled from such texts. A key is the names of the elements below the root joined
 * without a separator, so Person, FIO and ct:LastName give PersonFIOct:LastName. Small documents
 * are built inline and read from memory; larger ones are fixture files, whose record fields are
 * compared with the tables of ExpectedFixtureFields. Failures must come back as a status with a
 * reason, ParseFailed or Refused, and limits on size, time and attributes are checked the same
 * way.
 */
#include "data/errors.h"
#include "import/fixture_expectations.h"
#include "import/ipra_apply.h"
#include "import/ipra_reader.h"
#include "import/record_fields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

// KORVEL_TEST_DATA has to be a string literal, since it is joined with "/" at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(KORVEL_TEST_DATA "/") + name;
}

// A file that does not open gives empty bytes instead of failing here; the reader then reports an
// empty document as ParseFailed.
QByteArray fixtureBytes(const QString& name) {
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The body goes in unescaped, so it must be well-formed markup itself. The root declares the
// prefix ct; without that, a body with ct:Id would not parse.
QByteArray inIpra(const QString& body) {
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            u"<tIPRA xmlns:ct=\"urn:example:ct\" xmlns=\"urn:example:ipra\">"_s +
            body + u"</tIPRA>"_s)
        .toUtf8();
}

// The texts a document hands to its handler, as "key=value".
QStringList textsOf(const QByteArray& document, IpraReadResult* result = nullptr) {
    QStringList texts;
    // Texts are appended as they arrive, so comparing the list also checks their order and that
    // none is handed over twice.
    const IpraReadResult read =
        ReadIpraData(document, [&](const QString& k, const QString& v) { texts << k + u'=' + v; });
    if (result) {
        *result = read;
    }
    return texts;
}

// A failed read does not stop the test here: the reason goes to the log and the record's fields
// are returned as they stand, for the caller's comparison to judge.
QMap<QString, QString> fieldsOf(const QByteArray& document) {
    TPRG record;
    const IpraReadResult read = ReadIpraRecordData(document, record);
    if (!read.isRead()) {
        qWarning() << read.reason;
    }
    return RecordFields(record);
}

QMap<QString, QString> fieldsOfFixture(const QString& name) {
    return fieldsOf(fixtureBytes(name));
}

}  // namespace

class TestReader : public QObject {
    Q_OBJECT

  private slots:
    void texts_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("leaf below root") << u"<Id>a1</Id>"_s << QStringList{u"Id=a1"_s};
        QTest::newRow("names as written, prefix included")
            << u"<Person><FIO><ct:LastName>Кузнецов</ct:LastName></FIO></Person>"_s
            << QStringList{u"PersonFIOct:LastName=Кузнецов"_s};
        // The key takes the prefix as written, not the namespace behind it: c:LastName and
        // ct:LastName give different keys although both are bound to the same URI.
        QTest::newRow("another prefix for the same namespace")
            << u"<Person xmlns:c=\"urn:example:ct\"><FIO><c:LastName>К</c:LastName></FIO></Person>"_s
            << QStringList{u"PersonFIOc:LastName=К"_s};
        // The root adds nothing to a key, so its own text arrives under an empty one.
        QTest::newRow("text in the root has an empty key")
            << u"abc<Id>1</Id>"_s << QStringList{u"=abc"_s, u"Id=1"_s};
        // Decimal 1055 is the letter П and hexadecimal 43E is о, so the two references read as
        // "По".
        QTest::newRow("entity references are part of the text")
            << u"<S>ОБУЗ &quot;ГКБ № 3&quot; &amp; &#1055;&#x43E;</S>"_s
            << QStringList{u"S=ОБУЗ \"ГКБ № 3\" & По"_s};
        QTest::newRow("CDATA is a value") << u"<S><![CDATA[x<y]]></S>"_s << QStringList{u"S=x<y"_s};
        QTest::newRow("CDATA joins the text around it")
            << u"<S>a<![CDATA[b]]>c</S>"_s << QStringList{u"S=abc"_s};
        QTest::newRow("a comment does not part a text")
            << u"<S>Петр<!-- note -->ова</S>"_s << QStringList{u"S=Петрова"_s};
        QTest::newRow("a processing instruction does not part a text")
            << u"<S>Петр<?pi x?>ова</S>"_s << QStringList{u"S=Петрова"_s};
        QTest::newRow("all of them in one text")
            << u"<S>a<!--1-->b<?p?>&amp;<![CDATA[c]]>d</S>"_s << QStringList{u"S=ab&cd"_s};
        // The xsd prefix is declared on the element itself; an undeclared one would make the
        // document fail to parse instead of giving no values.
        QTest::newRow("attributes are no values")
            << u"<S a=\"1\" xsd:nil=\"true\" xmlns:xsd=\"urn:x\" />"_s << QStringList{};
        QTest::newRow("empty element") << u"<Email />"_s << QStringList{};
        // A text of blanks only is dropped, but as the next row shows, blanks beside other
        // characters are kept and not trimmed.
        QTest::newRow("blanks only in a leaf") << u"<S> \t\n </S>"_s << QStringList{};
        QTest::newRow("blanks around a text kept")
            << u"<S>  a b  </S>"_s << QStringList{u"S=  a b  "_s};
        // Unlike a comment or CDATA, a child element does part the text: x is handed over before
        // B's y, and z follows under the key A a second time.
        QTest::newRow("mixed content in document order")
            << u"<A>x<B>y</B>z</A>"_s << QStringList{u"A=x"_s, u"AB=y"_s, u"A=z"_s};
        // The inner tIPRA drops the path collected so far, and its end restores it: the first Id
        // has the key Id, the second AId.
        QTest::newRow("nested tIPRA starts keys anew")
            << u"<A><tIPRA><Id>1</Id></tIPRA><Id>2</Id></A>"_s
            << QStringList{u"Id=1"_s, u"AId=2"_s};
        // The names have 10, 16 and 25 characters, 51 together, so the cut takes just the final e.
        QTest::newRow("key cut to 50 characters")
            << u"<MedSection><SenderMedOrgName><ExtraLongChildElementName>v"
               u"</ExtraLongChildElementName></SenderMedOrgName></MedSection>"_s
            << QStringList{u"MedSectionSenderMedOrgNameExtraLongChildElementNam=v"_s};
        // The limit counts characters, not bytes: 254 of these letters take 508 bytes in UTF-8.
        QTest::newRow("value cut to 254 characters") << u"<S>"_s + QString(300, u'я') + u"</S>"_s
                                                     << QStringList{u"S="_s + QString(254, u'я')};
    }

    void texts() {
        QFETCH(QString, body);
        QFETCH(QStringList, texts);
        IpraReadResult result;
        QCOMPARE(textsOf(inIpra(body), &result), texts);
        // This holds for rows with an empty list too: a document without values is still read
        // successfully.
        QVERIFY2(result.isRead(), qPrintable(result.reason));
    }

    // An entity the reader does not expand (an external one; none is ever fetched) would
    // leave the sender empty: the file is refused, naming the entity. An internal entity is
    // expanded as the predefined ones are.
    void unexpandedEntityRefusesTheFile() {
        const QByteArray external =
            "<?xml version=\"1.0\"?><!DOCTYPE tIPRA [<!ENTITY mo SYSTEM \"file:///etc/hostname\">]>"
            "<tIPRA><MedSection><Sender><MedOrgName>&mo;</MedOrgName></Sender></MedSection></"
            "tIPRA>";
        IpraReadResult result;
        // The list must be empty, so the handler does not even get an empty sender before the
        // refusal.
        QCOMPARE(textsOf(external, &result), QStringList{});
        QCOMPARE(result.status, IpraReadResult::Status::Refused);
        QVERIFY2(result.reason.contains(u"внешнюю сущность «mo»"_s), qPrintable(result.reason));

        const QByteArray internal =
            "<?xml version=\"1.0\"?><!DOCTYPE tIPRA [<!ENTITY mo \"ОБУЗ\">]>"
            "<tIPRA><MedSection><Sender><MedOrgName>&mo; № 3</MedOrgName></Sender></MedSection>"
            "</tIPRA>";
        // The expanded entity joins the text after it, so "ОБУЗ" and " № 3" arrive as one value.
        QCOMPARE(textsOf(internal, &result), QStringList{u"MedSectionSenderMedOrgName=ОБУЗ № 3"_s});
        QVERIFY2(result.isRead(), qPrintable(result.reason));
    }

    // The byte order mark before the declaration is skipped, and XML turns each CR LF into a
    // single LF, so the value has one line feed between its lines. The blanks around the element
    // give no text of their own.
    void byteOrderMarkAndLineEndings() {
        const QByteArray document =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<tIPRA>\r\n  <Executor>line one\r\nline two</Executor>\r\n"
            "</tIPRA>\r\n";
        QCOMPARE(textsOf(document), QStringList{u"Executor=line one\nline two"_s});
    }

    void longPathNeverMatches() {
        // The group type key followed by more elements: cut to 50, it is no key of the table.
        const auto fields = fieldsOf(
            inIpra(u"<MedSection><EventGroups><Group><GroupType><ct:Id><Code>34</Code></ct:Id>"
                   u"</GroupType></Group></EventGroups><SenderMedOrgName><Name>x</Name>"
                   u"</SenderMedOrgName></MedSection>"_s));
        // Keys are matched whole, not by their beginning. MedSectionSenderMedOrgNameName starts
        // with the sender's key but is not equal to it, so x does not become the sender, and the
        // deeper Code element creates no group.
        QCOMPARE(fields.value(u"eventGroups"_s), u"0"_s);
        QCOMPARE(fields.value(u"senderName"_s), QString());
    }

    // The repeated piece has 38 characters, so eight of them give 304, enough for the 300 used
    // below. The record must keep the first 254.
    void longSenderCutTo254() {
        const QString sender = u"ОБУЗ \"Городская клиническая больница\" "_s.repeated(8);
        QVERIFY(sender.size() >= 300);
        const auto fields = fieldsOf(inIpra(u"<MedSection><SenderMedOrgName>"_s + sender.left(300) +
                                            u"</SenderMedOrgName></MedSection>"_s));
        QCOMPARE(fields.value(u"senderName"_s), sender.left(254));
    }

    // Every field of the record read from each readable fixture, one row per field.
    void fixtureFields_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        for (const auto& [file, fields] : ExpectedFixtureFields()) {
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                QTest::addRow("%s %s", qPrintable(file), qPrintable(it.key()))
                    << file << it.key() << it.value();
            }
        }
    }

    void fixtureFields() {
        QFETCH(QString, file);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const auto fields = fieldsOfFixture(file);
        // Presence is checked first because QMap::value returns an empty string for a missing key,
        // which would pass for a field that is expected to be empty.
        QVERIFY2(fields.contains(field), qPrintable(field));
        QCOMPARE(fields.value(field), expected);
    }

    // The other direction of fixtureFields: that test shows that each field in a table exists,
    // this one that the record has no field its table leaves out. The keys of a QMap are sorted,
    // so the two lists compare directly.
    void fixtureTablesNameEveryField() {
        for (const auto& [file, fields] : ExpectedFixtureFields()) {
            QCOMPARE(fieldsOfFixture(file).keys(), fields.keys());
        }
    }

    void windows1251ReadsLikeUtf8() {
        // Guards the fixture itself: were it saved again as UTF-8 with a new declaration, the test
        // would no longer exercise the other encoding.
        QVERIFY(fixtureBytes(u"ipra_cp1251.xml"_s)
                    .startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        auto cp1251 = fieldsOfFixture(u"ipra_cp1251.xml"_s);
        auto utf8 = fieldsOfFixture(u"ipra_complete.xml"_s);
        // The id is the one field that differs between the two files. take checks it and removes
        // it at once, so that the rest of the maps can be compared whole.
        QCOMPARE(cp1251.take(u"mseId"_s), u"6b1f0e93-2c7a-4d85-b9e4-13a0f8c2d571"_s);
        utf8.remove(u"mseId"_s);
        QCOMPARE(cp1251, utf8);
        // A fixed value on top of the equality, since two maps that are wrong in the same way
        // would also be equal.
        QCOMPARE(cp1251.value(u"owner.lastName"_s), u"Кузнецов"_s);
    }

    void elementsOutsideTheTableChangeNothing() {
        QByteArray document = fixtureBytes(u"ipra_complete.xml"_s);
        const auto before = fieldsOf(document);
        // Inserts after the first occurrence of the anchor. A missing anchor marks the test as
        // failed, but the macro returns only from the lambda, so the later insertions still run.
        const auto insertAfter = [&](const char* anchor, const QString& extra) {
            const qsizetype at = document.indexOf(anchor);
            QVERIFY2(at >= 0, anchor);
            document.insert(at + qsizetype(qstrlen(anchor)), extra.toUtf8());
        };
        // Known names at the wrong depth: ct:Id stands directly in Group here, not in GroupType,
        // and must not be taken for the type.
        insertAfter("<Group>", u"<Note>true</Note><ct:Id>99</ct:Id><Period>x</Period>"_s);
        insertAfter("</Executor>", u"<Executors><Executor>Иной</Executor></Executors>"_s);
        insertAfter("<IdentityDoc>", u"<ct:Kind>паспорт</ct:Kind>"_s);
        insertAfter("<Person>", u"<Extra><ct:LastName>Чужой</ct:LastName></Extra><!-- x -->"_s);
        // Repeats the group structure under another section. Matching only the tail of the path
        // would add a group of type 50 or trip over "maybe".
        insertAfter("</MedSection>",
                    u"<ProfSection><EventGroups><Group><GroupType><ct:Id>50</ct:Id></GroupType>"
                    u"<Need>maybe</Need></Group></EventGroups></ProfSection><?pi x?>"_s);
        QCOMPARE(fieldsOf(document), before);
    }

    void brokenFilesAreNotRead_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mentions");
        // ParseFailed covers a file that cannot be opened or is not well-formed XML; Refused
        // covers one that parses but whose content is not accepted, such as a wrong root.
        const int failed = int(IpraReadResult::Status::ParseFailed);
        const int refused = int(IpraReadResult::Status::Refused);
        QTest::newRow("not well-formed")
            << fixture(u"broken_not_well_formed.xml"_s) << failed << u"строка 156, позиция 66"_s;
        QTest::newRow("value before its element")
            << fixture(u"broken_value_before_start.xml"_s) << refused
            << u"«MedSectionEventGroupsGroupNeed»"_s;
        QTest::newRow("wrong root")
            << fixture(u"broken_wrong_root.xml"_s) << refused << u"«IPRA»"_s;
        QTest::newRow("missing file")
            << fixture(u"no_such_file.xml"_s) << failed << u"не удалось"_s;
        QTest::newRow("a folder") << QStringLiteral(KORVEL_TEST_DATA) << failed << u""_s;
    }

    void brokenFilesAreNotRead() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, mentions);
        TPRG record;
        const IpraReadResult result = ReadIpraRecord(path, record);
        QCOMPARE(int(result.status), status);
        QVERIFY(!result.reason.isEmpty());
        QVERIFY2(result.reason.contains(mentions), qPrintable(result.reason));
    }

    // The reader has to hold the texts back until the whole document has parsed; passing them on
    // as they are met would call the handler many times before the error.
    void malformedFileGivesNoValuesAtAll() {
        int calls = 0;
        const IpraReadResult result =
            ReadIpraFile(fixture(u"broken_not_well_formed.xml"_s),
                         [&](const QString&, const QString&) { ++calls; });
        QCOMPARE(result.status, IpraReadResult::Status::ParseFailed);
        QCOMPARE(calls, 0);  // the error is near the end, after most texts
    }

    // The root is known before any value, and a wrong one must keep the handler from being called
    // at all.
    void wrongRootGivesNoValues() {
        int calls = 0;
        ReadIpraFile(fixture(u"broken_wrong_root.xml"_s),
                     [&](const QString&, const QString&) { ++calls; });
        QCOMPARE(calls, 0);
    }

    void emptyAndTruncatedDocumentsFail_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>\n");
        // The cut leaves elements open, which makes the document ill-formed. It needs a fixture
        // longer than 3000 bytes.
        QTest::newRow("truncated") << fixtureBytes(u"ipra_complete.xml"_s).left(3000);
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><tIPRA/>");
        QTest::newRow("undeclared prefix") << QByteArray("<tIPRA><ct:Id>1</ct:Id></tIPRA>");
    }

    void emptyAndTruncatedDocumentsFail() {
        QFETCH(QByteArray, document);
        IpraReadResult result;
        // As with the malformed fixture, texts met before the error must not reach the handler;
        // the truncated row has some.
        QCOMPARE(textsOf(document, &result), QStringList{});
        QCOMPARE(result.status, IpraReadResult::Status::ParseFailed);
        QVERIFY(!result.reason.isEmpty());
    }

    // A value that does not convert refuses its file, naming the element and the value.
    void badDateRefusesTheFile() {
        TPRG record;
        const IpraReadResult result = ReadIpraRecord(fixture(u"ipra_bad_date.xml"_s), record);
        QCOMPARE(result.status, IpraReadResult::Status::Refused);
        // The whole message is compared, not just a part. The value has day, month and year with
        // dots, while the element takes the order year, month, day with hyphens.
        QCOMPARE(result.reason,
                 u"значение элемента DevelopDate не прочитано: ожидается дата вида ГГГГ-ММ-ДД "
                 "('01.03.2017' is not a valid date)"_s);
    }

    // A group of type 38 is neither dropped nor a reason to refuse the file: it keeps its place
    // after the first group, and its dates are read as well.
    void groupTypeOutsideTheFourIsRead() {
        const auto fields = fieldsOfFixture(u"ipra_group_type_38.xml"_s);
        QCOMPARE(fields.value(u"eventGroups"_s), u"2"_s);
        QCOMPARE(fields.value(u"eventGroups[0].typeId"_s), u"36"_s);
        QCOMPARE(fields.value(u"eventGroups[1].typeId"_s), u"38"_s);
        QCOMPARE(fields.value(u"eventGroups[1].periodTo"_s), u"15.01.2020"_s);
    }

    void senderNamesForTheHarvest() {
        QStringList names;
        QVERIFY(ReadIpraSenderNames(fixture(u"ipra_representative.xml"_s), names).isRead());
        QVERIFY(ReadIpraSenderNames(fixture(u"ipra_complete.xml"_s), names).isRead());
        QCOMPARE(
            names,
            (QStringList{u"ОБУЗ \"Шуйская центральная районная больница\", детская поликлиника"_s,
                         u"ОБУЗ \"Городская клиническая больница № 3 г. Иваново\""_s}));
        // Names are appended to the caller's list in the order of the calls. A failed read must
        // leave that list as it was, so the two names collected before are still the only ones.
        const IpraReadResult broken =
            ReadIpraSenderNames(fixture(u"broken_not_well_formed.xml"_s), names);
        QCOMPARE(broken.status, IpraReadResult::Status::ParseFailed);
        QCOMPARE(names.size(), 2);
    }

    // The attribute count that keeps the parser's own per-attribute check from growing with
    // the square of their number: markup only, in any encoding.
    void attributesAreCountedInTheMarkupOnly_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("most");
        // The root has the most attributes, x and y, and a has one. The other equals signs are
        // decoys: in the ATTLIST default, inside the value of y, in the comment, in the text and
        // in the CDATA section.
        const QByteArray tags =
            "<?xml version=\"1.0\"?><!DOCTYPE tIPRA [<!ATTLIST a b CDATA \"=\">]>"
            "<tIPRA x=\"1\" y='a=b'><!-- c=\"d\" e=f --><a b=\"\">g=h"
            "<![CDATA[i=j k=l m=n]]></a></tIPRA>";
        QTest::newRow("utf-8") << tags << 2;
        // Hands over the raw 16-bit units in the byte order of the machine and without a byte
        // order mark, so the counter has to recognise the encoding from the bytes themselves.
        const auto utf16 = [](const QString& text) {
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        };
        QTest::newRow("utf-16") << utf16(QString::fromLatin1(tags)) << 2;
        // м, н, о, Т and Ч have the bytes of <, =, >, " and ' in them
        QTest::newRow("utf-16, Cyrillic text") << utf16(u"<tIPRA a=\"1\">мнонТЧ=</tIPRA>"_s) << 1;
        QByteArray many = "<tIPRA";
        for (int i = 0; i < 200000; ++i)
            many += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("200,000") << many + "/>" << 1001;  // counting stops past the limit
    }
    void attributesAreCountedInTheMarkupOnly() {
        QFETCH(QByteArray, document);
        QFETCH(int, most);
        // The limit passed is 1000, so a result of 1001 means "more than the limit" and is not an
        // exact count.
        QCOMPARE(MostAttributesOnAnElement(document, 1000), most);
    }

    void filesPastALimitAreRefused() {
        QTemporaryDir dir;
        const QByteArray document = fixtureBytes(u"ipra_complete.xml"_s);
        const QString path = dir.filePath(u"a.xml"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document);
        // Closing writes out the buffered bytes; the reader opens the same path separately and
        // must find the full size.
        file.close();
        TPRG record;
        IpraReadLimits limits;
        QVERIFY(ReadIpraRecord(path, record, limits).isRead());
        // One byte less than the file has, the tightest limit that must refuse it. The same file
        // was read under the default limits just before.
        limits.maxFileBytes = document.size() - 1;
        IpraReadResult read = ReadIpraRecord(path, record, limits);
        QCOMPARE(read.status, IpraReadResult::Status::Refused);
        QVERIFY2(read.reason.startsWith(u"файл больше "_s), qPrintable(read.reason));
        // Each limit is tried on its own: resetting to the defaults keeps the previous one from
        // causing the refusal.
        limits = {};
        limits.maxParseMs = 0;
        // Read from memory this time, so the time and attribute limits are shown to apply without
        // a file. The limit is in milliseconds, but the message gives seconds.
        read = ReadIpraRecordData(document, record, limits);
        QCOMPARE(read.status, IpraReadResult::Status::Refused);
        QCOMPARE(read.reason, u"разбор файла длится дольше 0 с"_s);
        limits = {};
        limits.maxAttributes = 1;
        read = ReadIpraRecordData(document, record, limits);
        QCOMPARE(read.reason, u"у элемента больше 1 атрибутов"_s);
#ifdef Q_OS_UNIX
        // The device opens like a file and reads as empty, so it has to be turned away for its
        // kind, before parsing. The path exists only on Unix.
        QVERIFY(ReadIpraRecord(u"/dev/null"_s, record).reason.startsWith(u"не обычный файл"_s));
#endif
    }
};

// Runs the slots with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestReader)
#include "test_reader.moc"
