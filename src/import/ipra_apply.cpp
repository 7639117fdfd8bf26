/*
 * Fills a TPRG record from the path-keyed values that the reader delivers in document order. Each
 * pair is looked up in an index built once from a static rule table, and the matching rules run on
 * a Step that ties the pair to the state of this read. Starting elements create a person, group,
 * address or document, later ones fill it, and a closing element joins an address or document to
 * its person, so the result depends on element order. Failed conversions and broken order leave as
 * IpraFileRefused, which the reader turns into a refused result.
 */
#include "import/ipra_apply.h"

#include "import/ipra_refused.h"
#include "import/ipra_values.h"

#include <QHash>
#include <QVarLengthArray>

namespace korvel {
namespace {

// The elements that start the objects other values fill.
constexpr QStringView kOwnerStart = u"PersonFIOct:LastName";
constexpr QStringView kRepresentativeStart = u"RepresentativeFIOct:LastName";
constexpr QStringView kGroupStart = u"MedSectionEventGroupsGroupGroupTypect:Id";
constexpr QStringView kLivingStart = u"PersonLivingAddressTypect:Id";
constexpr QStringView kRegStart = u"PersonRegAddressTypect:Id";
constexpr QStringView kOwnerDocStart = u"PersonIdentityDocct:Title";
constexpr QStringView kIdentityDocStart = u"RepresentativeIdentityDocct:Title";
constexpr QStringView kAuthorityDocStart = u"RepresentativeAuthorityDocct:Title";

// One pair applied by one rule, with the objects that rules fill. An object that does not
// exist yet refuses the file: the document breaks the element order the rules rely on.
struct Step {
    // The state, key and value are borrowed from the caller, so a Step is good only during the
    // rule call it is built for.
    IpraReadState& state;
    const QString& key;
    const QString& value;
    QStringView startedBy;  // the element starting this rule's group, address or document

    TPRG& record() const { return state.record; }
    TPerson& owner() const { return existing(state.record.owner.get(), kOwnerStart); }
    TPerson& representative() const {
        return existing(state.record.representative.get(), kRepresentativeStart);
    }
    // Only the group added last can be reached, so a group's values must come after its own type
    // Id and before the next group's.
    TEventGroup& lastGroup() const {
        const auto& groups = state.record.eventGroups;
        return existing(groups.empty() ? nullptr : groups.back().get(), startedBy);
    }
    TAddress& address() const { return existing(state.address.get(), startedBy); }
    // The owner's and the representative's documents share this one slot. startedBy only supplies
    // the element name for the refusal text.
    TDoc& document() const { return existing(state.document.get(), startedBy); }

    template <class T>
    T& existing(T* object, QStringView start) const {
        // With no document started, "PersonIdentityDocct:Series" is refused by a message naming it
        // and "PersonIdentityDocct:Title", the element that had to come first.
        if (!object) {
            throw IpraFileRefused(
                QStringLiteral("элемент «%1» без предшествующего «%2»").arg(key, start));
        }
        return *object;
    }
};

using Apply = void (*)(const Step&);

// One row of the key table. Lambdas without captures convert to the plain function pointer, so
// whatever a rule needs has to reach it through Step.
struct Rule {
    QStringView key;
    QStringView startedBy;
    Apply apply;
};

void startGroup(const Step& s) {
    auto group = std::make_unique<TEventGroup>();
    // Converted before the group is added: a malformed code throws here and leaves no half-made
    // group in the record. The range of the code is not checked at this point.
    group->typeId = IntegerValue(s.value);
    s.record().eventGroups.push_back(std::move(group));
}

// A later surname replaces the person; what it had joined can no longer be filled.
std::unique_ptr<TPerson> replacePerson(const Step& s, const std::unique_ptr<TPerson>& old,
                                       quint8 personType) {
    // Must run before the caller assigns the new person, because that assignment destroys the old
    // one and the slots may still refer to items it owns. For a first surname `old` is null.
    s.state.address.forgetItemsOf(old.get());
    s.state.document.forgetItemsOf(old.get());
    auto person = std::make_unique<TPerson>();
    person->personType = personType;
    person->lastName = s.value;
    return person;
}

// A value that converts but cannot be held as it is: the file is refused rather than the
// value altered.
[[noreturn]] void refuseValue(const Step& s, const QString& why) {
    // Both texts go in through a single arg() call, which does not search inserted text for
    // placeholders, so a "%2" inside the file's own value stays as written.
    throw IpraFileRefused(u"значение элемента %1 не принято: %2"_qs.arg(s.key, why));
}

// An IPRA has one owner: a second surname of the person (a second Person block) would
// silently replace the first one's names and documents.
void startOwner(const Step& s) {
    // An owner exists only once a first surname has been seen. The programme row's rule for the
    // same key has already run by now and overwritten record().lastName, so the record is not fit
    // for use after this refusal.
    if (s.record().owner) {
        throw IpraFileRefused(
            u"второй элемент «%1»: у ИПРА один владелец, какой из них "
            "верный, по файлу не понять"_qs.arg(s.key));
    }
    s.record().owner = replacePerson(s, s.record().owner, 0);
}

// Unlike the owner, a second representative does not refuse the file: the later one takes the
// place of the earlier, whose names and joined documents go with it.
void startRepresentative(const Step& s) {
    s.record().representative = replacePerson(s, s.record().representative, 1);
}

// The record holds the code in a byte; a code outside it would be stored as another one.
void startAddress(const Step& s) {
    // Held in 32 bits until the range is checked: narrowed at once to a byte, 256 would turn into
    // 0 and 300 into 44, each looking like a valid code.
    const qint32 code = IntegerValue(s.value);
    if (code < 0 || code > 255) {
        refuseValue(s, u"код типа адреса %1 вне пределов 0–255"_qs.arg(code));
    }
    // Living and registration addresses both start here and use the same slot, so one block has to
    // be finished by its flag before the next begins.
    s.state.address.start().addressType = addressTypeByte(code);
}

// The Id finds the programme again: cut to its capacity, two documents that share its
// first characters would be stored as one.
void setMseId(const Step& s) {
    const qsizetype length = characterCount(s.value);
    // The limit comes from the field's own type and follows any change of its capacity; an Id of
    // exactly that length is accepted.
    if (length > decltype(TPRG::mseId)::kCapacity) {
        // The value is inserted last because each chained arg() searches the text built so far: a
        // "%2" in an Id put in earlier would be taken for a placeholder.
        refuseValue(s, u"идентификатор длиннее %1 символов (%2): «%3»"_qs
                           .arg(decltype(TPRG::mseId)::kCapacity)
                           .arg(length)
                           .arg(s.value));
    }
    s.record().mseId = s.value;
}

// The flag after an address block, whatever its value, completes the address.
void completeAddress(const Step& s) {
    // With no address pending the flag does nothing, so a person without that address block is
    // accepted. With one pending, owner() refuses the file if no surname came before.
    if (s.state.address.isPending()) {
        s.state.address.joinTo(s.owner(), &TPerson::AddAddress);
    }
}

// Serves all three document titles. Which person receives the document is settled later, by the
// rule of its issue date.
void startDocument(const Step& s) {
    s.state.document.start().title = s.value;
}

void completeOwnerDocument(const Step& s) {
    // The date is set through document(), so a date without a preceding title refuses the file,
    // where an address flag in the same position is passed over.
    s.document().issueDate = DateValue(s.value);
    // Joining happens only on the issue date element, which therefore has to close the document
    // block. The test keeps a repeated date from joining the same document twice.
    if (s.state.document.isPending()) {
        s.state.document.joinTo(s.owner(), &TPerson::AddDocument);
    }
}

// Closes both the identity and the authority document. A complete document is still refused when
// no representative's surname came before it, because representative() finds no object.
void completeRepresentativeDocument(const Step& s) {
    s.document().issueDate = DateValue(s.value);
    if (s.state.document.isPending()) {
        s.state.document.joinTo(s.representative(), &TPerson::AddDocument);
    }
}

// The key table, in its order: a key may match several rules, applied top to bottom (the
// owner's names go to the programme row first, then to the owner).
const Rule kRules[] = {
    {u"DevelopDate", {}, [](const Step& s) { s.record().developDate = DateValue(s.value); }},
    {u"PersonSNILS", {}, [](const Step& s) { s.record().snils = s.value; }},
    {u"PersonFIOct:LastName", {}, [](const Step& s) { s.record().lastName = s.value; }},
    {u"PersonFIOct:FirstName", {}, [](const Step& s) { s.record().firstName = s.value; }},
    {u"PersonFIOct:SecondName", {}, [](const Step& s) { s.record().secondName = s.value; }},
    {u"PersonBirthDate", {}, [](const Step& s) { s.record().birthDate = DateValue(s.value); }},
    {u"PersonIsMale",
     {},
     [](const Step& s) { s.record().gender = s.value == QLatin1String("true") ? 1 : 2; }},
    {u"ProtocolNum", {}, [](const Step& s) { s.record().protocolNum = s.value; }},
    {u"ProtocolDate", {}, [](const Step& s) { s.record().protocolDate = DateValue(s.value); }},
    {u"Number", {}, [](const Step& s) { s.record().number = s.value; }},
    {u"IssueDate", {}, [](const Step& s) { s.record().issueDate = DateValue(s.value); }},
    {u"Id", {}, setMseId},
    {kGroupStart, {}, startGroup},
    {u"MedSectionEventGroupsGroupGroupTypect:Value", kGroupStart,
     [](const Step& s) { s.lastGroup().name = s.value; }},
    {u"MedSectionEventGroupsGroupNeed", kGroupStart,
     [](const Step& s) { s.lastGroup().need = BooleanValue(s.value); }},
    {u"MedSectionEventGroupsGroupPeriodFrom", kGroupStart,
     [](const Step& s) { s.lastGroup().periodFrom = DateValue(s.value); }},
    {u"MedSectionEventGroupsGroupPeriodTo", kGroupStart,
     [](const Step& s) { s.lastGroup().periodTo = DateValue(s.value); }},
    {u"MedSectionEventGroupsGroupExecutor", kGroupStart,
     [](const Step& s) { s.lastGroup().executor = s.value; }},
    {kSenderNameKey, {}, [](const Step& s) { s.record().senderName = s.value; }},
    {u"EndDate", {}, [](const Step& s) { s.record().endDate = DateValue(s.value); }},
    {kOwnerStart, {}, startOwner},
    {u"PersonFIOct:FirstName", {}, [](const Step& s) { s.owner().firstName = s.value; }},
    {u"PersonFIOct:SecondName", {}, [](const Step& s) { s.owner().secondName = s.value; }},
    {u"PersonBirthDate", {}, [](const Step& s) { s.owner().birthDate = DateValue(s.value); }},
    {u"PersonSNILS", {}, [](const Step& s) { s.owner().snils = s.value; }},
    {kRepresentativeStart, {}, startRepresentative},
    {u"RepresentativeFIOct:FirstName",
     {},
     [](const Step& s) { s.representative().firstName = s.value; }},
    {u"RepresentativeFIOct:SecondName",
     {},
     [](const Step& s) { s.representative().secondName = s.value; }},
    {kLivingStart, {}, startAddress},
    {kRegStart, {}, startAddress},
    {u"PersonLivingAddressValue", kLivingStart,
     [](const Step& s) { s.address().fullText = s.value; }},
    {u"PersonRegAddressValue", kRegStart, [](const Step& s) { s.address().fullText = s.value; }},
    {u"PersonLivingAddressFieldsPlace", kLivingStart,
     [](const Step& s) { s.address().place = s.value; }},
    {u"PersonRegAddressFieldsPlace", kRegStart, [](const Step& s) { s.address().place = s.value; }},
    {u"PersonLivingAddressFieldsStreet", kLivingStart,
     [](const Step& s) { s.address().street = s.value; }},
    {u"PersonRegAddressFieldsStreet", kRegStart,
     [](const Step& s) { s.address().street = s.value; }},
    {u"PersonLivingAddressFieldsHouse", kLivingStart,
     [](const Step& s) { s.address().house = s.value; }},
    {u"PersonRegAddressFieldsHouse", kRegStart, [](const Step& s) { s.address().house = s.value; }},
    {u"PersonLivingAddressFieldsAppartment", kLivingStart,
     [](const Step& s) { s.address().appartment = s.value; }},
    {u"PersonRegAddressFieldsAppartment", kRegStart,
     [](const Step& s) { s.address().appartment = s.value; }},
    {u"PersonPhonesPhone", {}, [](const Step& s) { s.owner().phone = s.value; }},
    {u"PersonHasNoLivingAddress", {}, completeAddress},
    {u"PersonHasNoRegAddress", {}, completeAddress},
    {kOwnerDocStart, {}, startDocument},
    {u"PersonIdentityDocct:Series", kOwnerDocStart,
     [](const Step& s) { s.document().series = s.value; }},
    {u"PersonIdentityDocct:Number", kOwnerDocStart,
     [](const Step& s) { s.document().number = s.value; }},
    {u"PersonIdentityDocct:Issuer", kOwnerDocStart,
     [](const Step& s) { s.document().issuer = s.value; }},
    {u"PersonIdentityDocct:IssueDate", kOwnerDocStart, completeOwnerDocument},
    {kIdentityDocStart, {}, startDocument},
    {kAuthorityDocStart, {}, startDocument},
    {u"RepresentativeIdentityDocct:Series", kIdentityDocStart,
     [](const Step& s) { s.document().series = s.value; }},
    {u"RepresentativeAuthorityDocct:Series", kAuthorityDocStart,
     [](const Step& s) { s.document().series = s.value; }},
    {u"RepresentativeIdentityDocct:Number", kIdentityDocStart,
     [](const Step& s) { s.document().number = s.value; }},
    {u"RepresentativeAuthorityDocct:Number", kAuthorityDocStart,
     [](const Step& s) { s.document().number = s.value; }},
    {u"RepresentativeIdentityDocct:Issuer", kIdentityDocStart,
     [](const Step& s) { s.document().issuer = s.value; }},
    {u"RepresentativeAuthorityDocct:Issuer", kAuthorityDocStart,
     [](const Step& s) { s.document().issuer = s.value; }},
    {u"RepresentativeIdentityDocct:IssueDate", kIdentityDocStart, completeRepresentativeDocument},
    {u"RepresentativeAuthorityDocct:IssueDate", kAuthorityDocStart, completeRepresentativeDocument},
};

using RuleIndex = QHash<QStringView, QVarLengthArray<const Rule*, 2>>;

// Built on first use; the language makes this initialisation safe when several threads arrive
// together. Keys are views and values are pointers into kRules, which must therefore keep static
// storage.
const RuleIndex& rulesByKey() {
    static const RuleIndex index = [] {
        RuleIndex byKey;
        for (const Rule& rule : kRules) {
            // Appending in table order preserves the order of rules: "PersonFIOct:LastName" gets
            // the programme row's rule, then startOwner. No key has more than two rules now, which
            // fits the inline room of the list; a third would still work, on the heap.
            byKey[rule.key].append(&rule);
        }
        return byKey;
    }();
    return index;
}

}  // namespace

void ApplyValue(IpraReadState& state, const QString& key, const QString& value) {
    const RuleIndex& index = rulesByKey();
    const auto found = index.constFind(QStringView(key));
    if (found == index.cend()) {
        return;
    }
    // For "PersonBirthDate" the first rule sets the programme's date and the second the owner's.
    // If no owner exists yet, the second throws after the first has taken effect; nothing is
    // rolled back.
    for (const Rule* rule : *found) {
        rule->apply(Step{state, key, value, rule->startedBy});
    }
}

namespace {

// A value that does not convert refuses its file: the element and the value are named.
IpraValueHandler applyingTo(IpraReadState& state) {
    // The state is captured by reference, so the handler must not outlive it. Both read functions
    // below keep the state in a local variable for the whole call.
    return [&state](const QString& key, const QString& value) {
        // Conversion errors have to be translated here: the reader's delivery loop catches only
        // IpraFileRefused, and anything else would escape the read instead of refusing one file.
        try {
            ApplyValue(state, key, value);
        } catch (const ValueKindError& e) {
            // The Russian words first; the conversion's own message after them.
            throw IpraFileRefused(u"значение элемента %1 не прочитано: ожидается %2 (%3)"_qs.arg(
                key, e.expected(), e.text()));
        } catch (const ConversionError& e) {
            throw IpraFileRefused(u"значение элемента %1 не прочитано: %2"_qs.arg(key, e.text()));
        }
    };
}

}  // namespace

// The reader gathers the texts of the whole document before the first one is applied, so a syntax
// error leaves `record` untouched, while a refusal by a rule leaves it partly filled. Use the
// record only when the result says it was read.
IpraReadResult ReadIpraRecordData(const QByteArray& document, TPRG& record,
                                  const IpraReadLimits& limits) {
    // A new state for each read, so an address or document left pending by one file cannot be
    // joined to a person of the next.
    IpraReadState state(record);
    return ReadIpraData(document, applyingTo(state), limits);
}

// Works as the read from memory does, but the result also carries the file's size and SHA-256,
// even when a rule refused the content after the file had been loaded.
IpraReadResult ReadIpraRecord(const QString& path, TPRG& record, const IpraReadLimits& limits) {
    IpraReadState state(record);
    return ReadIpraFile(path, applyingTo(state), limits);
}

}  // namespace korvel
