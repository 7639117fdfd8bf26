/*
 * Checks how the elements of an IPRA document, taken one key and value at a time, build up a TPRG
 * record. A test lists `key=value` texts, apply() feeds them in order through one IpraReadState,
 * and the outcome is read as the text map of RecordFields, as an exception, or as the reason
 * WhyNotStorable gives. Order matters: some elements start an object, others fill it, and others
 * attach it to its person. ConversionError stands for text that is no date, number or boolean;
 * IpraFileRefused for a value that comes too early or does not fit the record.
 */
#include "data/errors.h"
#include "import/ipra_apply.h"
#include "import/ipra_refused.h"
#include "import/record_fields.h"
#include "import/storable_check.h"

#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

// "key=value" items, applied in order to one fresh state.
using Pairs = QStringList;

// Splits at the first '=', so a value may hold more of them. An exception from ApplyValue passes
// through, and the pairs after it are not applied.
void apply(IpraReadState& state, const Pairs& pairs) {
    for (const QString& pair : pairs) {
        const qsizetype at = pair.indexOf(u'=');
        ApplyValue(state, pair.left(at), pair.mid(at + 1));
    }
}

// The state writes into the record it was built on, so the result is read from `record` once the
// pairs are through.
QMap<QString, QString> fieldsAfter(const Pairs& pairs) {
    TPRG record;
    IpraReadState state(record);
    apply(state, pairs);
    return RecordFields(record);
}

// Each of these pairs starts an object that later values fill. The living address has Id 2 and the
// registration address Id 1, so a test can tell from addressType which of them landed at which
// index.
const QString kGroup = QStringLiteral("MedSectionEventGroupsGroupGroupTypect:Id=34");
const QString kOwner = QStringLiteral("PersonFIOct:LastName=Кузнецов");
const QString kRepresentative = QStringLiteral("RepresentativeFIOct:LastName=Иванова");
const QString kLiving = QStringLiteral("PersonLivingAddressTypect:Id=2");
const QString kReg = QStringLiteral("PersonRegAddressTypect:Id=1");

}  // namespace

class TestIpraApply : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the pairs, the path of one field and the text it must hold after the last
    // pair. Rows that need an owner, a group or a representative begin with the pair that starts
    // it.
    void effects_data() {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Sex is not read as a general boolean: just the exact text "true" gives 1, while "false",
        // "1" and "TRUE" all give 2 and raise no error.
        QTest::newRow("IsMale true") << Pairs{u"PersonIsMale=true"_s} << "gender"
                                     << "1";
        QTest::newRow("IsMale false") << Pairs{u"PersonIsMale=false"_s} << "gender"
                                      << "2";
        QTest::newRow("IsMale 1") << Pairs{u"PersonIsMale=1"_s} << "gender"
                                  << "2";
        QTest::newRow("IsMale TRUE") << Pairs{u"PersonIsMale=TRUE"_s} << "gender"
                                     << "2";
        // A document without the element leaves 0, so an unknown sex stays distinct from the 2
        // that "false" gives.
        QTest::newRow("IsMale missing") << Pairs{kOwner} << "gender"
                                        << "0";
        // Unlike PersonIsMale, this flag is converted as a boolean: letter case does not matter
        // and a number other than zero, such as 2, counts as true.
        for (const char* need : {"true", "True", "1", "2"}) {
            QTest::addRow("Need %s", need)
                << Pairs{kGroup, u"MedSectionEventGroupsGroupNeed="_s + QLatin1String(need)}
                << "eventGroups[0].need"
                << "true";
        }
        // "false" is also what a fresh group holds, so these rows show mainly that both spellings
        // convert without an error.
        for (const char* need : {"false", "0"}) {
            QTest::addRow("Need %s", need)
                << Pairs{kGroup, u"MedSectionEventGroupsGroupNeed="_s + QLatin1String(need)}
                << "eventGroups[0].need"
                << "false";
        }
        // Dates come in as year-month-day and are shown by RecordFields as dd.MM.yyyy.
        QTest::newRow("DevelopDate") << Pairs{u"DevelopDate=2017-03-01"_s} << "developDate"
                                     << "01.03.2017";
        // Accepted on purpose: one-digit month and day name one day only, and any number
        // other than zero is true, however long.
        QTest::newRow("date 2019-7-2") << Pairs{u"DevelopDate=2019-7-2"_s} << "developDate"
                                       << "02.07.2019";
        // 400 nines are far beyond a 64-bit integer and beyond the largest double, about 1.8e308,
        // so a conversion that gives up on overflow would fail here.
        QTest::newRow("Need of 400 digits")
            << Pairs{kGroup, u"MedSectionEventGroupsGroupNeed="_s + QString(400, u'9')}
            << "eventGroups[0].need"
            << "true";
        // Year 1 is kept as a real date. It must not turn into the zero date, which would read
        // 30.12.1899.
        QTest::newRow("PeriodTo without end")
            << Pairs{kGroup, u"MedSectionEventGroupsGroupPeriodTo=0001-01-01"_s}
            << "eventGroups[0].periodTo"
            << "01.01.0001";
        QTest::newRow("group type as written")
            << Pairs{u"MedSectionEventGroupsGroupGroupTypect:Id=38"_s} << "eventGroups[0].typeId"
            << "38";
        // One surname element fills two places, the programme's own lastName and the owner's, so
        // this row and the next use the same pair.
        QTest::newRow("surname to programme") << Pairs{kOwner} << "lastName"
                                              << "Кузнецов";
        QTest::newRow("surname to owner") << Pairs{kOwner} << "owner.lastName"
                                          << "Кузнецов";
        QTest::newRow("owner type") << Pairs{kOwner} << "owner.personType"
                                    << "0";
        // The SNILS is copied to both places as well, with its hyphens and space kept.
        QTest::newRow("SNILS to programme")
            << Pairs{kOwner, u"PersonSNILS=112-233-445 95"_s} << "snils"
            << "112-233-445 95";
        QTest::newRow("SNILS to owner")
            << Pairs{kOwner, u"PersonSNILS=112-233-445 95"_s} << "owner.snils"
            << "112-233-445 95";
        QTest::newRow("birth date to owner")
            << Pairs{kOwner, u"PersonBirthDate=1969-11-14"_s} << "owner.birthDate"
            << "14.11.1969";
        // The surname has 31 characters and is cut to 30, losing its last letter, without a
        // refusal. This pair starts the owner itself, so the list needs no kOwner.
        QTest::newRow("31-character surname")
            << Pairs{u"PersonFIOct:LastName=Голенищева-Кутузова-Смоленского"_s} << "owner.lastName"
            << "Голенищева-Кутузова-Смоленског";
        // 36 characters are the longest Id that is taken, and they must arrive whole; one more is
        // refused in alteredValueRefuses. An Id is not shortened as a surname is.
        QTest::newRow("36-character id")
            << Pairs{u"Id=3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_s} << "mseId"
            << "3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25";
        // The type tells the two persons apart: 1 for the representative, 0 for the owner.
        QTest::newRow("representative type")
            << Pairs{kRepresentative} << "representative.personType"
            << "1";
        QTest::newRow("representative birth date stays zero")
            << Pairs{kRepresentative} << "representative.birthDate"
            << "30.12.1899";
        // 255 is the top of the accepted range. The value "x" shows that the flag's text is not
        // converted: its arrival is what adds the address to the owner.
        QTest::newRow("address type 255")
            << Pairs{kOwner, u"PersonLivingAddressTypect:Id=255"_s, u"PersonHasNoLivingAddress=x"_s}
            << "owner.addresses[0].addressType"
            << "255";
        // 0 is the bottom of the range. Here the address joins although the flag says "false".
        QTest::newRow("address type 0")
            << Pairs{kOwner, u"PersonRegAddressTypect:Id=0"_s, u"PersonHasNoRegAddress=false"_s}
            << "owner.addresses[0].addressType"
            << "0";
        // Starting and filling an address does not attach it: without PersonHasNoLivingAddress the
        // owner's list stays empty.
        QTest::newRow("address without its flag joins nobody")
            << Pairs{kOwner, kLiving, u"PersonLivingAddressFieldsPlace=г. Иваново"_s}
            << "owner.addresses"
            << "0";
        // The registration flag comes with no registration address started. It adds nothing and
        // does not add the living address again, so the count stays 1.
        QTest::newRow("address joins once")
            << Pairs{kOwner, kLiving, u"PersonHasNoLivingAddress=false"_s,
                     u"PersonHasNoRegAddress=true"_s}
            << "owner.addresses"
            << "1";
        // The house number arrives when the address is already in the owner's list and must still
        // reach that entry, so the list may not hold a copy that the state no longer fills.
        QTest::newRow("address filled after its flag")
            << Pairs{kOwner, kLiving, u"PersonHasNoLivingAddress=false"_s,
                     u"PersonLivingAddressFieldsHouse=118"_s}
            << "owner.addresses[0].house"
            << "118";
        // Addresses are listed in the order in which they join: the living one at index 0, the
        // registration one, type 1, at index 1.
        QTest::newRow("two addresses in order")
            << Pairs{kOwner, kLiving, u"PersonHasNoLivingAddress=false"_s, kReg,
                     u"PersonHasNoRegAddress=false"_s}
            << "owner.addresses[1].addressType"
            << "1";
        // A record has room for one phone, so a repeated element overwrites the earlier number; it
        // is neither appended nor refused.
        QTest::newRow("last phone wins") << Pairs{kOwner, u"PersonPhonesPhone=41-22-17"_s,
                                                  u"PersonPhonesPhone=8-910-555-12-34"_s}
                                         << "owner.phone"
                                         << "8-910-555-12-34";
        // For documents the issue date plays the part that the flag plays for addresses: title and
        // number alone leave the document unattached.
        QTest::newRow("document without issue date joins nobody")
            << Pairs{kOwner, u"PersonIdentityDocct:Title=Паспорт"_s,
                     u"PersonIdentityDocct:Number=1"_s}
            << "owner.documents"
            << "0";
        // As with addresses, a value that follows the joining element still reaches the document
        // in the list.
        QTest::newRow("document filled after its issue date")
            << Pairs{kOwner, u"PersonIdentityDocct:Title=Паспорт"_s,
                     u"PersonIdentityDocct:IssueDate=2014-12-02"_s,
                     u"PersonIdentityDocct:Number=654321"_s}
            << "owner.documents[0].number"
            << "654321";
        // Identity and authority papers share one list. Each joins at its own issue date, so the
        // court decision, dated second, is at index 1.
        QTest::newRow("representative documents in order")
            << Pairs{kRepresentative, u"RepresentativeIdentityDocct:Title=Паспорт"_s,
                     u"RepresentativeIdentityDocct:IssueDate=2008-11-05"_s,
                     u"RepresentativeAuthorityDocct:Title=Решение суда"_s,
                     u"RepresentativeAuthorityDocct:IssueDate=2010-01-01"_s}
            << "representative.documents[1].title"
            << "Решение суда";
        // A second surname starts a new representative, so the first name given to the earlier one
        // is gone. A second owner surname is refused instead.
        QTest::newRow("later surname replaces the representative")
            << Pairs{kRepresentative, u"RepresentativeFIOct:FirstName=Анна"_s,
                     u"RepresentativeFIOct:LastName=Петрова"_s}
            << "representative.firstName"
            << "";
        QTest::newRow("sender") << Pairs{u"MedSectionSenderMedOrgName=ОБУЗ \"ГКБ № 3\""_s}
                                << "senderName"
                                << "ОБУЗ \"ГКБ № 3\"";
        QTest::newRow("no end date") << Pairs{kOwner} << "endDate"
                                     << "30.12.1899";
    }

    void effects() {
        QFETCH(Pairs, pairs);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const auto fields = fieldsAfter(pairs);
        // QMap::value gives an empty text for a missing key, so a misspelt path would pass in a
        // row that expects "". Hence the check that the field exists.
        QVERIFY2(fields.contains(field), qPrintable(field));
        QCOMPARE(fields.value(field), expected);
    }

    // Only the elements that start each part: everything else stays as a fresh object has
    // it (zero, empty text, the zero date 30.12.1899), which is what the store writes.
    void elementsTheDocumentLacksStayZero() {
        // The whole map is compared, so a missing or an extra field fails the test. A field added
        // to RecordFields has to be added here too.
        const QMap<QString, QString> expected{
            {u"id"_s, u"0"_s},
            {u"developDate"_s, u"30.12.1899"_s},
            {u"snils"_s, QString()},
            {u"lastName"_s, u"Кузнецов"_s},
            {u"firstName"_s, QString()},
            {u"secondName"_s, QString()},
            {u"birthDate"_s, u"30.12.1899"_s},
            {u"gender"_s, u"0"_s},
            {u"protocolNum"_s, QString()},
            {u"protocolDate"_s, u"30.12.1899"_s},
            {u"number"_s, QString()},
            {u"issueDate"_s, u"30.12.1899"_s},
            {u"mseId"_s, QString()},
            {u"senderName"_s, QString()},
            {u"recover"_s, QString()},
            {u"compens"_s, QString()},
            {u"eventDetails"_s, u"0"_s},
            {u"endDate"_s, u"30.12.1899"_s},
            {u"eventGroups"_s, u"1"_s},
            {u"eventGroups[0].typeId"_s, u"34"_s},
            {u"eventGroups[0].prgId"_s, u"0"_s},
            {u"eventGroups[0].name"_s, QString()},
            {u"eventGroups[0].need"_s, u"false"_s},
            {u"eventGroups[0].periodFrom"_s, u"30.12.1899"_s},
            {u"eventGroups[0].periodTo"_s, u"30.12.1899"_s},
            {u"eventGroups[0].executor"_s, QString()},
            {u"owner.id"_s, u"0"_s},
            {u"owner.prgId"_s, u"0"_s},
            {u"owner.snils"_s, QString()},
            {u"owner.lastName"_s, u"Кузнецов"_s},
            {u"owner.firstName"_s, QString()},
            {u"owner.secondName"_s, QString()},
            {u"owner.phone"_s, QString()},
            {u"owner.birthDate"_s, u"30.12.1899"_s},
            {u"owner.personType"_s, u"0"_s},
            {u"owner.addresses"_s, u"1"_s},
            {u"owner.addresses[0].addressType"_s, u"2"_s},
            {u"owner.addresses[0].fullText"_s, QString()},
            {u"owner.addresses[0].place"_s, QString()},
            {u"owner.addresses[0].street"_s, QString()},
            {u"owner.addresses[0].house"_s, QString()},
            {u"owner.addresses[0].appartment"_s, QString()},
            {u"owner.addresses[0].phone"_s, QString()},
            {u"owner.documents"_s, u"1"_s},
            {u"owner.documents[0].title"_s, u"Паспорт"_s},
            {u"owner.documents[0].series"_s, QString()},
            {u"owner.documents[0].number"_s, QString()},
            {u"owner.documents[0].issuer"_s, QString()},
            {u"owner.documents[0].issueDate"_s, u"01.02.2010"_s},
            {u"representative.id"_s, u"0"_s},
            {u"representative.prgId"_s, u"0"_s},
            {u"representative.snils"_s, QString()},
            {u"representative.lastName"_s, u"Иванова"_s},
            {u"representative.firstName"_s, QString()},
            {u"representative.secondName"_s, QString()},
            {u"representative.phone"_s, QString()},
            {u"representative.birthDate"_s, u"30.12.1899"_s},
            {u"representative.personType"_s, u"1"_s},
            {u"representative.addresses"_s, u"0"_s},
            {u"representative.documents"_s, u"0"_s},
        };
        // The order is needed: the address is started before its flag and the document's title
        // comes before its issue date, or the two lists would not read "1". The date 2010-02-01
        // shows up as 01.02.2010, and kOwner fills both surnames.
        QCOMPARE(fieldsAfter({kOwner, kGroup, kLiving, u"PersonHasNoLivingAddress=false"_s,
                              u"PersonIdentityDocct:Title=Паспорт"_s,
                              u"PersonIdentityDocct:IssueDate=2010-02-01"_s, kRepresentative}),
                 expected);
    }

    void keysOutsideTheTableChangeNothing_data() {
        QTest::addColumn<QString>("key");
        // Keys must match exactly: "personfioct:lastname" differs from a known key only in case,
        // "PersonFIOLastName" only by the missing "ct:". RepresentativeSNILS is passed over
        // although the owner's counterpart is read.
        for (const char* key : {"PersonId", "Buroct:Number", "FIOHeadct:LastName",
                                "RequiredHelpHelpItemsHelpItemNeed", "MedSectionPrognozResultct:Id",
                                "PersonLivingAddressFieldsZipCode", "RepresentativeSNILS",
                                "personfioct:lastname", "PersonFIOLastName", "", "tIPRAId"}) {
            QTest::newRow(key) << QString::fromUtf8(key);
        }
    }

    void keysOutsideTheTableChangeNothing() {
        QFETCH(QString, key);
        // Owner, group and address are already started, so a key taken by mistake would find an
        // object to write to and show up as a changed field.
        const Pairs base{kOwner, kGroup, kLiving};
        TPRG record;
        IpraReadState state(record);
        apply(state, base);
        // Taken after the base pairs, so the comparison below sees the effect of the one extra key
        // alone.
        const auto before = RecordFields(record);
        ApplyValue(state, key, QStringLiteral("yes"));  // would fail any conversion
        QCOMPARE(RecordFields(record), before);
    }

    // The messages quote the value and say what it failed to be; they are compared as whole texts,
    // so changing the wording means changing these rows.
    void conversionErrors_data() {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("message");
        // The time part is not cut off, although the date before it is valid: the whole text has
        // to be a date.
        QTest::newRow("date with time") << Pairs{u"DevelopDate=2017-03-01T00:00:00"_s}
                                        << "'2017-03-01T00:00:00' is not a valid date";
        QTest::newRow("date day first")
            << Pairs{u"DevelopDate=01.03.2017"_s} << "'01.03.2017' is not a valid date";
        // The group is started first, so that a missing group cannot be the cause of the failure.
        QTest::newRow("Need yes") << Pairs{kGroup, u"MedSectionEventGroupsGroupNeed=yes"_s}
                                  << "'yes' is not a valid boolean value";
        // Leading digits are not enough: "3a" is not read as 3.
        QTest::newRow("group type") << Pairs{u"MedSectionEventGroupsGroupGroupTypect:Id=3a"_s}
                                    << "'3a' is not a valid integer value";
        // Text that is no number is a ConversionError, while a number outside the byte, such as
        // 256, is an IpraFileRefused.
        QTest::newRow("address type") << Pairs{u"PersonRegAddressTypect:Id=первый"_s}
                                      << "'первый' is not a valid integer value";
        QTest::newRow("owner birth date")
            << Pairs{kOwner, u"PersonBirthDate=14.11.1969"_s} << "'14.11.1969' is not a valid date";
    }

    void conversionErrors() {
        QFETCH(Pairs, pairs);
        QFETCH(QString, message);
        TPRG record;
        IpraReadState state(record);
        try {
            apply(state, pairs);
            // Reached when apply() threw nothing, so a value that is silently accepted fails the
            // test.
            QFAIL("no ConversionError");
        } catch (const ConversionError& error) {
            QCOMPARE(error.text(), message);
        }
    }

    // A value before the element that starts its object refuses the file, naming both.
    void valueBeforeItsStartRefuses_data() {
        // `key` is the element that came too early and `start` the one that had to precede it; the
        // refusal must name both, so that the reader of the message knows what the file lacks.
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("start");
        QTest::newRow("group") << Pairs{u"MedSectionEventGroupsGroupNeed=true"_s}
                               << "MedSectionEventGroupsGroupNeed"
                               << "MedSectionEventGroupsGroupGroupTypect:Id";
        QTest::newRow("owner") << Pairs{u"PersonFIOct:FirstName=Андрей"_s}
                               << "PersonFIOct:FirstName"
                               << "PersonFIOct:LastName";
        QTest::newRow("owner phone") << Pairs{u"PersonPhonesPhone=1"_s} << "PersonPhonesPhone"
                                     << "PersonFIOct:LastName";
        QTest::newRow("representative") << Pairs{u"RepresentativeFIOct:SecondName=Викторовна"_s}
                                        << "RepresentativeFIOct:SecondName"
                                        << "RepresentativeFIOct:LastName";
        // The owner is present here, so the missing start can only be that of the address. The
        // registration address and document rows below isolate their cause in the same way.
        QTest::newRow("living address")
            << Pairs{kOwner, u"PersonLivingAddressValue=г. Иваново"_s} << "PersonLivingAddressValue"
            << "PersonLivingAddressTypect:Id";
        QTest::newRow("reg address") << Pairs{kOwner, u"PersonRegAddressFieldsStreet=ул. Ленина"_s}
                                     << "PersonRegAddressFieldsStreet"
                                     << "PersonRegAddressTypect:Id";
        QTest::newRow("owner document")
            << Pairs{kOwner, u"PersonIdentityDocct:Series=24 05"_s} << "PersonIdentityDocct:Series"
            << "PersonIdentityDocct:Title";
        QTest::newRow("authority document")
            << Pairs{kRepresentative, u"RepresentativeAuthorityDocct:Number=1"_s}
            << "RepresentativeAuthorityDocct:Number"
            << "RepresentativeAuthorityDocct:Title";
        // The address itself is in order. The refusal comes at the flag, the moment when the
        // address needs an owner to join.
        QTest::newRow("address flag without owner")
            << Pairs{kLiving, u"PersonHasNoLivingAddress=false"_s} << "PersonHasNoLivingAddress"
            << "PersonFIOct:LastName";
        // The title may come without a representative, as it only starts the document. The issue
        // date, which attaches it, is the element named in the refusal.
        QTest::newRow("representative document without representative")
            << Pairs{u"RepresentativeIdentityDocct:Title=Паспорт"_s,
                     u"RepresentativeIdentityDocct:IssueDate=2008-11-05"_s}
            << "RepresentativeIdentityDocct:IssueDate"
            << "RepresentativeFIOct:LastName";
    }

    void valueBeforeItsStartRefuses() {
        QFETCH(Pairs, pairs);
        QFETCH(QString, key);
        QFETCH(QString, start);
        TPRG record;
        IpraReadState state(record);
        try {
            apply(state, pairs);
            QFAIL("file not refused");
        } catch (const IpraFileRefused& refusal) {
            // The quotation marks are part of the text looked for, so the name must stand whole
            // and not as a piece of a longer one.
            QVERIFY2(refusal.text().contains(u'«' + key + u'»'), qPrintable(refusal.text()));
            QVERIFY2(refusal.text().contains(u'«' + start + u'»'), qPrintable(refusal.text()));
        }
    }

    // A value the record could hold only altered refuses the file, with the element and the
    // value named: a code outside a byte, an Id longer than its column, a second owner.
    void alteredValueRefuses_data() {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QStringList>("mentions");
        // Kept in one byte, 256 would become 0, 258 would become 2 and -1 would become 255, each a
        // value the field accepts. The refusal keeps such a code from being stored as a different
        // one.
        QTest::newRow("address type 256")
            << Pairs{kOwner, u"PersonLivingAddressTypect:Id=256"_s}
            << QStringList{u"PersonLivingAddressTypect:Id"_s, u"256"_s};
        QTest::newRow("address type 258") << Pairs{kOwner, u"PersonRegAddressTypect:Id=258"_s}
                                          << QStringList{u"PersonRegAddressTypect:Id"_s, u"258"_s};
        QTest::newRow("address type -1") << Pairs{kOwner, u"PersonRegAddressTypect:Id=-1"_s}
                                         << QStringList{u"PersonRegAddressTypect:Id"_s, u"-1"_s};
        // The message must also give the length. The Id itself does not contain "37", so that text
        // can come only from the count.
        QTest::newRow("37-character id")
            << Pairs{u"Id=3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25f"_s}
            << QStringList{u"Id"_s, u"3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25f"_s, u"37"_s};
        // The first name in between shows that an owner already being filled is not replaced by a
        // second surname, as a representative would be.
        QTest::newRow("second owner surname")
            << Pairs{kOwner, u"PersonFIOct:FirstName=Андрей"_s, u"PersonFIOct:LastName=Петров"_s}
            << QStringList{u"«PersonFIOct:LastName»"_s, u"один владелец"_s};
    }
    void alteredValueRefuses() {
        QFETCH(Pairs, pairs);
        QFETCH(QStringList, mentions);
        TPRG record;
        IpraReadState state(record);
        try {
            apply(state, pairs);
            QFAIL("file not refused");
        } catch (const IpraFileRefused& refusal) {
            // Each of the listed texts has to occur in the message, in whatever order.
            for (const QString& m : mentions)
                QVERIFY2(refusal.text().contains(m), qPrintable(refusal.text()));
        }
    }

    void whyNotStorable_data() {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("mentions");  // empty: may be stored
        // An Id and an owner's surname are enough; dates, groups and addresses may be absent.
        QTest::newRow("complete") << Pairs{u"Id=3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_s, kOwner}
                                  << "";
        QTest::newRow("no identifier") << Pairs{kOwner} << "Id";
        QTest::newRow("no owner") << Pairs{u"Id=3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_s}
                                  << "PersonFIOct:LastName";
        // Both requirements are unmet here and the identifier is the one reported.
        QTest::newRow("nothing at all") << Pairs{} << "Id";
    }

    void whyNotStorable() {
        QFETCH(Pairs, pairs);
        QFETCH(QString, mentions);
        TPRG record;
        IpraReadState state(record);
        // None of these lists makes apply() throw: that something is absent shows only when the
        // document has ended, so it is asked of the finished record.
        apply(state, pairs);
        const QString reason = WhyNotStorable(record);
        if (mentions.isEmpty()) {
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        } else {
            // The closing bracket belongs to the text looked for, so "Id" must be the whole
            // element name and not the beginning of another.
            QVERIFY2(reason.contains(u"(элемент "_s + mentions + u')'), qPrintable(reason));
        }
    }
};

QTEST_GUILESS_MAIN(TestIpraApply)
#include "test_ipra_apply.moc"
