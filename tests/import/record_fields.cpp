/*
 * Flattens a programme record into a sorted map of text, so that a test can compare whole records
 * or look up one value by its path. RecordFields writes the programme's own values and its event
 * groups, then passes the owner and the representative to addPerson, which writes the same set of
 * keys under either name. Lists give their size under the bare name and their items under indexed
 * names.
 */
#include "import/record_fields.h"

#include "records/event_detail.h"

namespace korvel {
namespace {

using Fields = QMap<QString, QString>;

QString day(Day d) {
    return dayText(d);
}
QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
// The prefix for one list item: "eventGroups" and 1 give "eventGroups[1].", with the dot ready for
// the field's name.
QString item(const QString& list, size_t i) {
    return QStringLiteral("%1[%2].").arg(list).arg(i);
}

// An absent person leaves the single key `name` = "none", and a present one has no such key, so a
// missing person never equals an empty one.
void addPerson(Fields& f, const QString& name, const TPerson* p) {
    if (!p) {
        f[name] = QStringLiteral("none");
        return;
    }
    const QString at = name + u'.';
    f[at + QStringLiteral("id")] = QString::number(p->id);
    f[at + QStringLiteral("prgId")] = QString::number(p->prgId);
    f[at + QStringLiteral("snils")] = p->snils.text();
    f[at + QStringLiteral("lastName")] = p->lastName.text();
    f[at + QStringLiteral("firstName")] = p->firstName.text();
    f[at + QStringLiteral("secondName")] = p->secondName.text();
    f[at + QStringLiteral("phone")] = p->phone.text();
    f[at + QStringLiteral("birthDate")] = day(p->birthDate);
    f[at + QStringLiteral("personType")] = QString::number(p->personType);
    // The size has a key of its own so that an empty list still shows, as "0".
    f[at + QStringLiteral("addresses")] = QString::number(p->addresses.size());
    for (size_t i = 0; i < p->addresses.size(); ++i) {
        // The pointer is followed unchecked: the lists must hold no null entries. The same goes
        // for documents and event groups.
        const TAddress& a = *p->addresses[i];
        // For the owner's first address this is "owner.addresses[0].". The index follows the order
        // in the list, so the same addresses in another order compare as different.
        const QString ai = at + item(QStringLiteral("addresses"), i);
        f[ai + QStringLiteral("addressType")] = QString::number(a.addressType);
        f[ai + QStringLiteral("fullText")] = a.fullText.text();
        f[ai + QStringLiteral("place")] = a.place.text();
        f[ai + QStringLiteral("street")] = a.street.text();
        f[ai + QStringLiteral("house")] = a.house.text();
        f[ai + QStringLiteral("appartment")] = a.appartment.text();
        f[ai + QStringLiteral("phone")] = a.phone.text();
    }
    f[at + QStringLiteral("documents")] = QString::number(p->documents.size());
    for (size_t i = 0; i < p->documents.size(); ++i) {
        const TDoc& d = *p->documents[i];
        const QString di = at + item(QStringLiteral("documents"), i);
        f[di + QStringLiteral("title")] = d.title.text();
        f[di + QStringLiteral("series")] = d.series.text();
        f[di + QStringLiteral("number")] = d.number.text();
        f[di + QStringLiteral("issuer")] = d.issuer.text();
        f[di + QStringLiteral("issueDate")] = day(d.issueDate);
    }
}

}  // namespace

QMap<QString, QString> RecordFields(const TPRG& r) {
    Fields f;
    f[QStringLiteral("id")] = QString::number(r.id);
    f[QStringLiteral("developDate")] = day(r.developDate);
    f[QStringLiteral("snils")] = r.snils.text();
    f[QStringLiteral("lastName")] = r.lastName.text();
    f[QStringLiteral("firstName")] = r.firstName.text();
    f[QStringLiteral("secondName")] = r.secondName.text();
    f[QStringLiteral("birthDate")] = day(r.birthDate);
    f[QStringLiteral("gender")] = QString::number(r.gender);
    f[QStringLiteral("protocolNum")] = r.protocolNum.text();
    f[QStringLiteral("protocolDate")] = day(r.protocolDate);
    f[QStringLiteral("number")] = r.number.text();
    f[QStringLiteral("issueDate")] = day(r.issueDate);
    f[QStringLiteral("mseId")] = r.mseId.text();
    // Assigned directly, as is the executor of a group; the other text fields go through text().
    f[QStringLiteral("senderName")] = r.senderName;
    f[QStringLiteral("eventGroups")] = QString::number(r.eventGroups.size());
    for (size_t i = 0; i < r.eventGroups.size(); ++i) {
        const TEventGroup& g = *r.eventGroups[i];
        const QString gi = item(QStringLiteral("eventGroups"), i);
        f[gi + QStringLiteral("typeId")] = QString::number(g.typeId);
        f[gi + QStringLiteral("prgId")] = QString::number(g.prgId);
        f[gi + QStringLiteral("name")] = g.name.text();
        f[gi + QStringLiteral("need")] = flag(g.need);
        f[gi + QStringLiteral("periodFrom")] = day(g.periodFrom);
        f[gi + QStringLiteral("periodTo")] = day(g.periodTo);
        f[gi + QStringLiteral("executor")] = g.executor;
    }
    // get() is null when the record has no such person, which addPerson turns into "none".
    addPerson(f, QStringLiteral("owner"), r.owner.get());
    addPerson(f, QStringLiteral("representative"), r.representative.get());
    f[QStringLiteral("recover")] = r.recover.text();
    f[QStringLiteral("compens")] = r.compens.text();
    // Event details are represented by their count alone.
    f[QStringLiteral("eventDetails")] = QString::number(r.eventDetails.size());
    f[QStringLiteral("endDate")] = day(r.endDate);
    return f;
}

}  // namespace korvel
