/*
 * Makes up IPRA documents for tests in two separate steps: values first, XML text second.
 * GenerateIpra draws a plain structure from a random generator seeded with the seed and the
 * document's index, so a document does not depend on how many were made before it. IpraDocument
 * then writes that structure without drawing anything, which lets a test change fields in between.
 * The draws share one generator state, so adding, removing or moving one changes the values drawn
 * after it in the same document. WriteIpraFolder runs both steps for a range of indexes and saves
 * the results.
 */
#include "support/ipra_generator.h"

#include "support/ipra_xml_text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <array>
#include <iterator>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace korvel {
namespace {

// Masculine forms. GenerateIpra makes the feminine by adding "а", so an entry must be a surname
// that takes this ending, as those in -ов, -ев and -ин do.
constexpr std::array kSurnames = {
    u"Кузнецов", u"Смирнов",  u"Иванов",  u"Соколов",  u"Попов",     u"Лебедев",
    u"Козлов",   u"Новиков",  u"Морозов", u"Петров",   u"Волков",    u"Соловьёв",
    u"Васильев", u"Зайцев",   u"Павлов",  u"Семёнов",  u"Голубев",   u"Виноградов",
    u"Богданов", u"Воробьёв", u"Фёдоров", u"Михайлов", u"Беляев",    u"Тарасов",
    u"Белов",    u"Комаров",  u"Орлов",   u"Киселёв",  u"Макаров",   u"Андреев",
    u"Ковалёв",  u"Ильин",    u"Гусев",   u"Титов",    u"Кудрявцев", u"Баранов",
};
constexpr std::array kMaleNames = {u"Андрей", u"Алексей", u"Сергей",   u"Дмитрий",
                                   u"Михаил", u"Николай", u"Владимир", u"Игорь",
                                   u"Юрий",   u"Павел",   u"Виктор",   u"Олег"};
constexpr std::array kFemaleNames = {u"Ольга",     u"Марина",   u"Наталья", u"Елена",
                                     u"Татьяна",   u"Светлана", u"Ирина",   u"Анна",
                                     u"Валентина", u"Дарья",    u"Галина",  u"Людмила"};
// Father's names: the patronymic is the stem plus "ович"/"овна" or "евич"/"евна".
constexpr std::array kPatronymicStems = {u"Петр",   u"Иван",    u"Серге", u"Алексе", u"Виктор",
                                         u"Никола", u"Анатоль", u"Юрь",   u"Михайл", u"Владимир"};

// An empty district marks a town that is written without one; address() then leaves it out of the
// full text together with its comma.
struct Locality {
    const char16_t* zipCode;
    const char16_t* district;
    const char16_t* place;
};
constexpr std::array kLocalities = {
    Locality{u"153002", u"", u"г. Иваново"},
    Locality{u"153040", u"", u"г. Иваново"},
    Locality{u"155800", u"Кинешемский р-н", u"г. Кинешма"},
    Locality{u"155900", u"Шуйский р-н", u"г. Шуя"},
    Locality{u"155630", u"Южский р-н", u"г. Южа"},
    Locality{u"155331", u"Вичугский р-н", u"г. Вичуга"},
    Locality{u"155100", u"Тейковский р-н", u"г. Тейково"},
    Locality{u"155520", u"Фурмановский р-н", u"г. Фурманов"},
};
constexpr std::array kStreets = {u"ул. Лежневская", u"ул. Ленина",        u"ул. Советская",
                                 u"ул. Свердлова",  u"пр. Шереметевский", u"ул. Красной Армии",
                                 u"ул. Вичугская",  u"ул. Садовая",       u"ул. Набережная",
                                 u"ул. Молодёжная", u"ул. 1-я Полевая",   u"пер. Кооперативный"};
constexpr std::array kExecutors = {
    u"Департамент здравоохранения Ивановской области",
    u"ОБУЗ \"Ивановская областная клиническая больница\"",
    u"Фонд социального страхования, Ивановское региональное отделение",
};
// The position in this list plus one is written as the item's Id, so a new entry belongs at the
// end if the existing ids are to stay.
constexpr std::array kHelpItems = {
    u"Помощь при передвижении вне дома",
    u"Помощь при посещении объектов социальной инфраструктуры",
    u"Сопровождение при пользовании общественным транспортом",
    u"Помощь при входе в здание и выходе из него",
    u"Помощь в получении информации о порядке предоставления услуг",
    u"Помощь при пользовании средствами связи",
    u"Дублирование звуковой и зрительной информации",
    u"Помощь при ориентации на местности",
    u"Сопровождение собакой-проводником",
    u"Помощь в оформлении документов",
};

// The default branch is the name for code 37, the only other code GenerateIpra passes. Any further
// code would get this name too.
QString groupTypeName(int typeId) {
    switch (typeId) {
        case 34:
            return QStringLiteral("Медицинская реабилитация");
        case 35:
            return QStringLiteral("Реконструктивная хирургия");
        case 36:
            return QStringLiteral("Протезирование и ортезирование");
        default:
            return QStringLiteral("Санаторно-курортное лечение");
    }
}

// Draws the values of one document from its own generator.
class IpraDraw {
  public:
    // Seed and index enter the sequence as two separate words and are not added up, so seed 1 with
    // index 2 and seed 2 with index 1 start from different sequences.
    IpraDraw(quint32 seed, int index) {
        std::seed_seq sequence{seed, quint32(index)};
        rng_.seed(sequence);
    }

    // The bound itself is never returned: upTo(100) gives 0 to 99. It must be positive, so callers
    // that want 1 to n write 1 + upTo(n).
    int upTo(int bound) { return int(rng_.bounded(bound)); }
    // chance(20) is true for the draws 0 to 19; 0 is never true and 100 always is.
    bool chance(int percent) { return upTo(100) < percent; }
    template <class List>
    QString pick(const List& list) {
        // The list must not be empty, and its texts must end in a zero character, because
        // fromUtf16 is given no length.
        return QString::fromUtf16(list[upTo(int(std::size(list)))]);
    }
    // Returns text and not a number, so leading zeros survive: digits(2) may give "05".
    QString digits(int count) {
        QString text;
        for (int i = 0; i < count; ++i) {
            text += QChar(u'0' + upTo(10));
        }
        return text;
    }
    QString hex(int count) {
        QString text;
        for (int i = 0; i < count; ++i) {
            text += QString::number(upTo(16), 16);
        }
        return text;
    }
    // A version-4 GUID; with `index` its last group is a bijection of the index, which keeps
    // documents of one seed distinct.
    QString guid(std::optional<quint64> index = {}) {
        // The multiplier is odd, so multiplying modulo 2^48 maps different indexes below 2^48 to
        // different values. Overflow of the 64-bit product does no harm, as the mask keeps only
        // the low 48 bits. Index 0 gives 000000000000 and index 1 gives 9e3779b97f4b.
        const QString tail =
            index ? QStringLiteral("%1").arg((*index * 0x9E3779B97F4Bull) & 0xFFFFFFFFFFFFull, 12,
                                             16, QLatin1Char('0'))
                  : hex(12);
        // The groups have 8, 4, 4, 4 and 12 digits, 36 characters with the hyphens. The digit
        // chosen from 89ab is the variant that the GUID format requires at that place. The letters
        // are lower case.
        return hex(8) + u'-' + hex(4) + u"-4"_s + hex(3) + u'-' + QChar(u"89ab"[upTo(4)]) + hex(3) +
               u'-' + tail;
    }

    QString patronymic(bool male) {
        const QString stem = pick(kPatronymicStems);
        // A stem ending in е, ь or а takes the soft ending: "Серге" gives "Сергеевич" and "Никола"
        // gives "Николаевна", while "Петр" gives "Петрович". A new stem has to be cut to fit one
        // of the two patterns.
        const bool soft = stem.endsWith(u'е') || stem.endsWith(u'ь') || stem.endsWith(u'а');
        return stem + (soft ? (male ? u"евич"_s : u"евна"_s) : (male ? u"ович"_s : u"овна"_s));
    }

    GeneratedAddress address(int typeId, const QString& typeName) {
        GeneratedAddress a;
        const Locality& locality = kLocalities[upTo(int(kLocalities.size()))];
        a.typeId = typeId;
        a.typeName = typeName;
        a.zipCode = QString::fromUtf16(locality.zipCode);
        a.region = QStringLiteral("Ивановская обл.");
        a.district = QString::fromUtf16(locality.district);
        a.place = QString::fromUtf16(locality.place);
        a.street = pick(kStreets);
        a.house = QString::number(1 + upTo(150)) + (chance(15) ? QStringLiteral("а") : QString());
        a.corpus = chance(20) ? QString::number(1 + upTo(4)) : QString();
        a.appartment = chance(80) ? QString::number(1 + upTo(240)) : QString();
        // Built from the fields already chosen, so the full text and the single fields agree. An
        // empty part goes together with its label, so without a block and a flat the text stops
        // after the house number.
        a.fullText = a.zipCode + u", "_s + a.region + u", "_s +
                     (a.district.isEmpty() ? QString() : a.district + u", "_s) + a.place + u", "_s +
                     a.street + u", д. "_s + a.house +
                     (a.corpus.isEmpty() ? QString() : u", корп. "_s + a.corpus) +
                     (a.appartment.isEmpty() ? QString() : u", кв. "_s + a.appartment);
        return a;
    }

    // A day from `from` to `to`, both included (`from` when `to` comes first).
    QDate between(const QDate& from, const QDate& to) {
        const qint64 span = from.daysTo(to);
        // The added 1 makes the last day reachable: a span of 2 draws 0, 1 or 2. The cap keeps the
        // conversion to int in range. An invalid date gives a span of 0, so the result is then
        // simply from.
        return span <= 0 ? from : from.addDays(upTo(int(qMin<qint64>(span, 1 << 30)) + 1));
    }

    // The identity document its holder could have on `asOf`: a passport from the age of
    // 14, a birth certificate before.
    GeneratedDoc identityDoc(const QDate& birthDate, const QDate& asOf, const QString& place) {
        const QDate fourteen = birthDate.addYears(14);
        // The birthday itself already counts as 14. Someone born on 2010-05-01 has a certificate
        // on 2024-04-30 and a passport on 2024-05-01. In both cases the date of issue is capped at
        // asOf, so no document is newer than the programme that cites it.
        if (fourteen > asOf) {
            return {QStringLiteral("Свидетельство о рождении"), QStringLiteral("I-ФО"), digits(6),
                    u"Отдел ЗАГС администрации "_s + place + u" Ивановской области"_s,
                    between(birthDate.addDays(3), qMin(birthDate.addDays(30), asOf))};
        }
        // A braced list is evaluated from left to right, so the draws happen in the order of the
        // fields. The passport is issued within eight years of the fourteenth birthday.
        return {chance(50) ? QStringLiteral("Паспорт гражданина Российской Федерации")
                           : QStringLiteral("Паспорт"),
                u"24 "_s + digits(2), digits(6),
                u"Отделом УФМС России по Ивановской области в "_s + place,
                between(fourteen, qMin(fourteen.addYears(8), asOf))};
    }

  private:
    QRandomGenerator rng_;
};

// An absent address still leaves its element in the document, marked nil, so the structure of
// Person does not change.
void writeAddress(IpraXmlText& w, QStringView name, const std::optional<GeneratedAddress>& a) {
    if (!a) {
        w.nil(name);
        return;
    }
    w.open(name);
    w.coded(u"Type", a->typeId, a->typeName);
    w.leaf(u"Value", a->fullText);
    w.open(u"Fields");
    w.leaf(u"ZipCode", a->zipCode);
    w.leaf(u"Country", QStringLiteral("Россия"));
    w.leaf(u"Region", a->region);
    w.leaf(u"District", a->district);
    w.leaf(u"Place", a->place);
    w.leaf(u"Street", a->street);
    w.leaf(u"House", a->house);
    w.leaf(u"Corpus", a->corpus);
    w.leaf(u"Building", QString());
    w.leaf(u"Appartment", a->appartment);
    // Both codes are put together from the zip code and not looked up. For 155800 they are
    // 3700000100055800 and 24480000000. The zip code therefore needs at least five characters for
    // them to keep their length.
    w.leaf(u"KladrCode", QStringLiteral("37000001000") + a->zipCode.right(5));
    w.leaf(u"OKATO", QStringLiteral("244") + a->zipCode.right(3) + QStringLiteral("00000"));
    w.close(u"Fields");
    w.close(name);
}

// The ct prefix in these names is declared on the root element by IpraDocument; the declaration
// and the names have to change together.
void writeDoc(IpraXmlText& w, QStringView name, const GeneratedDoc& doc) {
    w.open(name);
    w.leaf(u"ct:Title", doc.title);
    w.leaf(u"ct:Series", doc.series);
    w.leaf(u"ct:Number", doc.number);
    w.leaf(u"ct:Issuer", doc.issuer);
    w.leaf(u"ct:IssueDate", doc.issueDate);
    w.close(name);
}

void writeFio(IpraXmlText& w, QStringView name, const QString& last, const QString& first,
              const QString& second) {
    w.open(name);
    w.leaf(u"ct:LastName", last);
    w.leaf(u"ct:FirstName", first);
    w.leaf(u"ct:SecondName", second);
    w.close(name);
}

// Used for the medical, professional and social sections alike, so EventGroups occurs three times
// in a document and a reader must tell them apart by the section around them. Groups keep the
// order of the vector, and a code may occur twice.
void writeGroups(IpraXmlText& w, const std::vector<GeneratedGroup>& groups) {
    w.open(u"EventGroups");
    for (const GeneratedGroup& g : groups) {
        w.open(u"Group");
        w.coded(u"GroupType", g.typeId, g.typeName);
        w.flag(u"Need", g.need);
        w.leaf(u"PeriodFrom", g.periodFrom);
        w.leaf(u"PeriodTo", g.periodTo);
        w.leaf(u"Executor", g.executor);
        w.close(u"Group");
    }
    w.close(u"EventGroups");
}

void writePerson(IpraXmlText& w, const GeneratedIpra& ipra) {
    w.open(u"Person");
    w.leaf(u"Id", ipra.personId);
    writeFio(w, u"FIO", ipra.lastName, ipra.firstName, ipra.secondName);
    w.leaf(u"Age", ipra.developDate.year() - ipra.birthDate.year());
    w.coded(u"Citizenship", 1, QStringLiteral("Гражданин Российской Федерации"));
    w.leaf(u"SNILS", ipra.snils);
    w.leaf(u"BirthDate", ipra.birthDate);
    writeAddress(w, u"LivingAddress", ipra.livingAddress);
    // The flag is derived from the same optional as the element above it, so a nil address and
    // "has no address" cannot contradict each other.
    w.flag(u"HasNoLivingAddress", !ipra.livingAddress);
    writeAddress(w, u"RegAddress", ipra.regAddress);
    w.flag(u"HasNoRegAddress", !ipra.regAddress);
    // Without numbers Phones is written as an empty element with no Phone inside; it is not left
    // out.
    if (ipra.phones.isEmpty()) {
        w.leaf(u"Phones", QString());
    } else {
        w.open(u"Phones");
        for (const QString& phone : ipra.phones) {
            w.leaf(u"Phone", phone);
        }
        w.close(u"Phones");
    }
    w.leaf(u"Email", QString());
    writeDoc(w, u"IdentityDoc", ipra.identityDoc);
    w.flag(u"IsMale", ipra.male);
    w.close(u"Person");
}

// Unlike Person this part has no address and no birth date, but it carries two documents: one for
// identity and one for the right to act for the holder.
void writeRepresentative(IpraXmlText& w, const std::optional<GeneratedRepresentative>& r) {
    if (!r) {
        w.nil(u"Representative");
        return;
    }
    w.open(u"Representative");
    w.leaf(u"Id", r->personId);
    writeFio(w, u"FIO", r->lastName, r->firstName, r->secondName);
    w.leaf(u"SNILS", r->snils);
    writeDoc(w, u"IdentityDoc", r->identityDoc);
    writeDoc(w, u"AuthorityDoc", r->authorityDoc);
    w.close(u"Representative");
}

// The parts of a document that carry no record value, but that a real file has.
void writeBuroAndHead(IpraXmlText& w, int buro) {
    w.coded(u"PrgType", 1, QStringLiteral("ИПРА инвалида"));
    w.open(u"Buro");
    w.leaf(u"ct:Number", buro);
    w.leaf(u"ct:Name",
           QStringLiteral("Бюро медико-социальной экспертизы № %1 - филиал ФКУ \"ГБ МСЭ по "
                          "Ивановской области\" Минтруда России")
               .arg(buro));
    w.leaf(u"ct:Address", QStringLiteral("153000, г. Иваново, ул. Красной Армии, д. 14"));
    w.leaf(u"ct:Phone", QStringLiteral("(4932) 32-45-17"));
    w.close(u"Buro");
    writeFio(w, u"FIOHead", QStringLiteral("Смирнова"), QStringLiteral("Ольга"),
             QStringLiteral("Викторовна"));
}

// Writes fixed sections around the few values taken from the record. Their group codes 41, 51 and
// 52 are outside the range 34 to 37 used in the medical section, so groups read from the wrong
// section are recognisable by their code.
void writeClosingSections(IpraXmlText& w, const GeneratedIpra& ipra) {
    w.open(u"ProfSection");
    writeGroups(w, {{51, QStringLiteral("Профессиональная ориентация"), true, ipra.developDate,
                     ipra.developDate.addYears(1),
                     QStringLiteral("Департамент внутренней политики Ивановской области")},
                    {52, QStringLiteral("Содействие в трудоустройстве"), false, ipra.developDate,
                     ipra.developDate.addYears(1),
                     QStringLiteral("Департамент внутренней политики Ивановской области")}});
    w.leaf(u"Recommendations",
           QStringLiteral("Противопоказан тяжелый физический труд, работа в ночные смены, "
                          "работа на высоте и у движущихся механизмов"));
    w.close(u"ProfSection");
    w.open(u"SocialSection");
    writeGroups(w,
                {{41, QStringLiteral("Социально-средовая реабилитация"), true, ipra.developDate,
                  ipra.developDate.addYears(2),
                  QStringLiteral("Департамент социальной защиты населения Ивановской области")}});
    w.close(u"SocialSection");
    w.open(u"RequiredHelp");
    w.open(u"HelpItems");
    for (int i = 0; i < int(kHelpItems.size()); ++i) {
        w.open(u"HelpItem");
        w.leaf(u"Id", i + 1);
        w.leaf(u"Name", QString::fromUtf16(kHelpItems[i]));
        // Derived from the birth day and not drawn, so writing stays repeatable. With a birth day
        // of 1 the items at positions 2, 5 and 8 are needed.
        w.flag(u"Need", (i + ipra.birthDate.day()) % 3 == 0);
        w.close(u"HelpItem");
    }
    w.close(u"HelpItems");
    w.close(u"RequiredHelp");
    w.coded(u"RehabPotential", 2, QStringLiteral("Удовлетворительный"));
    w.open(u"Conclusions");
    for (const char16_t* item :
         {u"SelfCare", u"Movement", u"Orientation", u"Communication", u"Learning", u"Work"}) {
        w.leaf(QStringView(item), ipra.birthDate.month() % 3);
    }
    w.close(u"Conclusions");
}

}  // namespace

// Different non-negative k give different names: the remainder picks the pattern and the quotient
// the number. k = 0 is the first pattern with № 1, and k = 5 is the second with № 2. A negative k
// would index outside the array.
QString GeneratedSenderName(int k) {
    static const std::array<QString, 4> patterns = {
        QStringLiteral("ОБУЗ \"Городская клиническая больница № %1 г. Иваново\""),
        QStringLiteral("ОБУЗ \"Кинешемская центральная районная больница\", поликлиника № %1"),
        QStringLiteral("ОБУЗ \"Шуйская ЦРБ\", филиал № %1"),
        QStringLiteral("ОБУЗ \"Городская поликлиника № %1\""),
    };
    return patterns[k % 4].arg(k / 4 + 1);
}

GeneratedIpra GenerateIpra(int index, const IpraGeneratorOptions& options) {
    IpraDraw draw(options.seed, index);
    GeneratedIpra ipra;
    ipra.id = draw.guid(quint64(index));
    ipra.personId = draw.guid();
    // The programme's term, placed against today.
    const QDate today = options.today;
    // Of the hundred equally likely values 25 end soon, 17 are overdue, 16 have no end and 42 end
    // later. The tests of kind must stay in rising order, because each branch relies on the one
    // before it having failed.
    const int kind = draw.upTo(100);
    if (kind < 25) {  // ends within the alert period ahead
        // 0 to 75 days ahead, today included. The last branch starts at 120 days, so no programme
        // ends in the gap between the two.
        ipra.endDate = today.addDays(draw.upTo(76));
    } else if (kind < 42) {  // overdue: lately, or long ago
        ipra.endDate = today.addDays(-1 - (draw.chance(50) ? draw.upTo(60) : draw.upTo(900)));
    } else if (kind < 58) {  // without end
        // An invalid date means "no end" from here on: the development date is then drawn on its
        // own, and IpraDocument leaves out EndDate and sets IsIndefinitely.
        ipra.endDate = QDate();
    } else {  // ends later
        ipra.endDate = today.addDays(120 + draw.upTo(600));
    }
    if (ipra.endDate.isValid()) {
        // Counting back from the end must land before today. The latest end is 719 days ahead, and
        // two years before that is at least 11 days ago. With 300 days or fewer ahead a single
        // year is enough, so one or two are drawn.
        const int years = today.daysTo(ipra.endDate) > 300 ? 2 : 1 + draw.upTo(2);
        ipra.developDate = ipra.endDate.addYears(-years).addDays(-draw.upTo(20));
    } else {
        ipra.developDate = today.addDays(-10 - draw.upTo(1200));
    }
    ipra.protocolDate = ipra.developDate.addDays(-draw.upTo(5));
    ipra.issueDate = qMin(ipra.developDate.addDays(draw.upTo(7)), today);
    ipra.protocolNum = QString::number(1 + draw.upTo(2000));
    // Protocol 1187 of a programme developed in 2017 gives, with a drawn 7, the number
    // 1187.7.37/2017.
    ipra.number = ipra.protocolNum + u'.' + QString::number(1 + draw.upTo(20)) + u".37/"_s +
                  QString::number(ipra.developDate.year());

    ipra.male = draw.chance(50);
    // One surname is drawn for either sex and only its ending differs, so changing the share of
    // men would not shift the draws that follow.
    const QString surname = draw.pick(kSurnames);
    ipra.lastName = ipra.male ? surname : surname + u'а';
    ipra.firstName = ipra.male ? draw.pick(kMaleNames) : draw.pick(kFemaleNames);
    ipra.secondName = draw.patronymic(ipra.male);
    // From a year old to about 85 when the programme was made.
    ipra.birthDate = ipra.developDate.addDays(-365 - draw.upTo(84 * 365));
    // 7919 has no factor in common with 10^9, so within one seed different indexes below 10^9 give
    // different numbers. With seed 0, index 1 gives 000007919, written as 000-007-919. The last
    // two digits are drawn, not calculated from the nine.
    const quint64 snils = (quint64(index) * 7919 + options.seed * 104729ull) % 1000000000ull;
    const QString nine = QStringLiteral("%1").arg(snils, 9, 10, QLatin1Char('0'));
    ipra.snils =
        nine.left(3) + u'-' + nine.mid(3, 3) + u'-' + nine.right(3) + u' ' + draw.digits(2);

    // The two addresses are drawn independently, so a document may have both, one or neither.
    // Types 2 and 1 are what tells them apart later.
    if (draw.chance(80)) {
        ipra.livingAddress = draw.address(2, QStringLiteral("Адрес места жительства"));
    }
    if (draw.chance(70)) {
        ipra.regAddress = draw.address(1, QStringLiteral("Адрес регистрации по месту жительства"));
    }
    // Gives no, one or two numbers. The bound is drawn once, when the loop starts, and the loop
    // then counts down.
    for (int i = draw.upTo(3); i > 0; --i) {
        ipra.phones << (draw.chance(50) ? u"8-9"_s + draw.digits(2) + u'-' + draw.digits(3) + u'-' +
                                              draw.digits(2) + u'-' + draw.digits(2)
                                        : u"+7 (4932) "_s + draw.digits(2) + u'-' + draw.digits(2) +
                                              u'-' + draw.digits(2));
    }
    // The place of issue follows the registration address, then the living address, and falls back
    // to a fixed town, so the issuer named in the documents is never blank.
    const QString place = ipra.regAddress      ? ipra.regAddress->place
                          : ipra.livingAddress ? ipra.livingAddress->place
                                               : QStringLiteral("г. Иваново");
    ipra.identityDoc = draw.identityDoc(ipra.birthDate, ipra.issueDate, place);

    // The representative is always a woman here: the surname gets the feminine ending and the
    // names come from the female lists. The documents use the holder's place.
    if (draw.chance(33)) {
        GeneratedRepresentative r;
        r.personId = draw.guid();
        r.lastName = draw.pick(kSurnames) + u'а';
        r.firstName = draw.pick(kFemaleNames);
        r.secondName = draw.patronymic(false);
        r.snils =
            draw.digits(3) + u'-' + draw.digits(3) + u'-' + draw.digits(3) + u' ' + draw.digits(2);
        // A parent or guardian, born some 20 to 40 years before the holder.
        r.identityDoc =
            draw.identityDoc(ipra.birthDate.addYears(-20 - draw.upTo(21)), ipra.issueDate, place);
        r.authorityDoc = {draw.chance(50)
                              ? QStringLiteral("Свидетельство о рождении ребенка")
                              : QStringLiteral("Распоряжение органа опеки и попечительства"),
                          QStringLiteral("I-ФО"), draw.digits(6),
                          u"Отдел ЗАГС администрации "_s + place + u" Ивановской области"_s,
                          qMin(ipra.birthDate.addDays(10), ipra.issueDate)};
        ipra.representative = r;
    }

    const int groupCount = 1 + draw.upTo(4);
    std::vector<int> types = {34, 35, 36, 37};
    // Removing random codes until enough are left keeps the rest in rising order and free of
    // repeats. For two groups, dropping 36 and then 34 leaves 35 and 37.
    while (int(types.size()) > groupCount) {
        types.erase(types.begin() + draw.upTo(int(types.size())));
    }
    for (const int type : types) {
        // A group without term has neither start nor end («Бессрочно»); the others end
        // with the programme or a year after they start.
        const bool endless = draw.chance(20);
        const QDate from = endless ? QDate() : ipra.developDate.addDays(draw.upTo(30));
        // A group without term has no start date and ends on 0001-01-01, a value that a reader has
        // to accept as a date. For the others the second chance is drawn only when the programme
        // has an end, so the draws that follow depend on it.
        const QDate to = endless                                     ? QDate(1, 1, 1)
                         : ipra.endDate.isValid() && draw.chance(50) ? ipra.endDate
                                                                     : from.addYears(1);
        ipra.groups.push_back(
            {type, groupTypeName(type), draw.chance(70), from, to, draw.pick(kExecutors)});
    }
    // The lower limit of 1 keeps the bound positive when senderCount is 0; name 0 is then used in
    // every document.
    ipra.senderName = GeneratedSenderName(draw.upTo(qMax(1, options.senderCount)));
    // Odd and even indexes differ, so any two neighbouring documents cover both ways of writing
    // quotation marks.
    ipra.quotesAsEntities = index % 2 == 1;
    return ipra;
}

// Takes the structure as it is and checks nothing, so a test can write overlong or repeated values
// through it. The same structure gives the same bytes.
QByteArray IpraDocument(const GeneratedIpra& ipra) {
    IpraXmlText w(ipra.quotesAsEntities);
    w.open(u"tIPRA",
           u"xmlns:ct=\"http://ipra.fbmse.example.ru/schema/v1.3/commontypes\" "
           u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema-instance\" Version=\"1.3\" "
           u"xmlns=\"http://ipra.fbmse.example.ru/schema/v1.3/ipra\"");
    w.leaf(u"Id", ipra.id);
    w.leaf(u"Number", ipra.number);
    w.leaf(u"ProtocolNum", ipra.protocolNum);
    w.leaf(u"ProtocolDate", ipra.protocolDate);
    w.leaf(u"DevelopDate", ipra.developDate);
    w.leaf(u"IssueDate", ipra.issueDate);
    // A programme without end has no EndDate element at all, unlike an absent address, which is
    // written as nil. The IsIndefinitely flag further down rests on the same test.
    if (ipra.endDate.isValid()) {
        w.leaf(u"EndDate", ipra.endDate);
    }
    // This flag and the office number below come from the length of the protocol number, so they
    // vary without a draw: "1187" has four characters, which gives true and office 5.
    w.flag(u"IsFirst", ipra.protocolNum.size() % 2 == 0);
    writeBuroAndHead(w, 1 + ipra.protocolNum.size());
    writePerson(w, ipra);
    writeRepresentative(w, ipra.representative);
    w.coded(u"DisabilityGroup", 2, QStringLiteral("Вторая группа"));
    w.coded(u"DisabilityCause", 1, QStringLiteral("Общее заболевание"));
    w.flag(u"IsIndefinitely", !ipra.endDate.isValid());
    w.open(u"MedSection");
    writeGroups(w, ipra.groups);
    w.coded(u"PrognozResult", 2, QStringLiteral("Частичное восстановление нарушенных функций"));
    w.leaf(u"SenderMedOrgName", ipra.senderName);
    w.close(u"MedSection");
    writeClosingSections(w, ipra);
    w.close(u"tIPRA");
    return w.toUtf8();
}

// Returns the paths in index order. Any failure returns an empty list, and files written before it
// stay in the folder; a count of 0 gives an empty list as well. The folder may already exist, and
// files of the same name are overwritten.
QStringList WriteIpraFolder(const QString& folder, int count, const IpraGeneratorOptions& options) {
    if (!QDir().mkpath(folder)) {
        return {};
    }
    QStringList paths;
    paths.reserve(count);
    for (int index = 0; index < count; ++index) {
        // Five digits with leading zeros make the order by name equal the order by index up to
        // 99999: ipra_00002.xml comes before ipra_00010.xml.
        const QString path = QDir(folder).filePath(
            QStringLiteral("ipra_%1.xml").arg(index, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(IpraDocument(GenerateIpra(index, options))) < 0) {
            return {};
        }
        paths << path;
    }
    return paths;
}

}  // namespace korvel
