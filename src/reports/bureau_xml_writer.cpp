/*
 * Streams one bureau document as namespaced XML straight into the caller's device, building no
 * tree in memory. The write method opens the root, writeBody lays out the sections in order, and
 * writeGroup adds each prescribed group with its events and result. Small helpers decide whether
 * an empty value still yields an element or is left out. Nesting rests on call order alone, so
 * every start call needs its matching end call.
 */
#include "reports/bureau_xml_writer.h"

#include "data/errors.h"
#include "records/ipra_results.h"

#include <QXmlStreamWriter>

namespace korvel {

const QString BureauXmlWriter::kNamespace = u"urn:korvel:bureau-report:1"_qs;

namespace {

// A control character (other than tab and line breaks) is no character of XML 1.0: an
// imported text holding one would make the whole file unreadable.
QString xmlText(QString value) {
    value.removeIf(
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return value;
}

// An empty value still gives an element, so a reader finds the tag even when the data is missing.
void element(QXmlStreamWriter& x, const QString& name, const QString& value) {
    x.writeTextElement(name, xmlText(value));
}

// Optional elements are left out when empty: the schema says which may be.
void text(QXmlStreamWriter& x, const QString& name, const QString& value) {
    if (!value.isEmpty())
        element(x, name, value);
}

// An invalid date leaves the element out; a valid one is written as YYYY-MM-DD, such as
// 2024-03-05.
void date(QXmlStreamWriter& x, const QString& name, const QDate& value) {
    if (value.isValid())
        x.writeTextElement(name, value.toString(Qt::ISODate));
}

void writeGroup(QXmlStreamWriter& x, const BureauGroup& g) {
    x.writeStartElement(u"group"_qs);
    x.writeAttribute(u"type"_qs, QString::number(g.typeId));
    x.writeTextElement(u"name"_qs, g.caption);
    date(x, u"from"_qs, g.from);
    date(x, u"to"_qs, g.to);
    for (const BureauEvent& e : g.events) {
        x.writeStartElement(u"event"_qs);
        element(x, u"name"_qs, e.name);
        text(x, u"executor"_qs, e.executor);
        date(x, u"date"_qs, e.date);
        x.writeEndElement();
    }
    x.writeStartElement(u"result"_qs);
    // Exactly one of the two is written: an empty «done» marks success, while «reason» marks a
    // group not done and appears even when its text is empty, or the two cases could not be told
    // apart.
    if (g.done)
        x.writeEmptyElement(u"done"_qs);
    else
        element(x, u"reason"_qs, g.reason);
    date(x, u"date"_qs, g.resultDate);
    text(x, u"comment"_qs, g.resultNote);
    x.writeEndElement();
    x.writeEndElement();
}

void writeBody(QXmlStreamWriter& x, const BureauDocument& d) {
    x.writeStartElement(u"ipra"_qs);
    element(x, u"number"_qs, d.number);
    date(x, u"issued"_qs, d.issued);
    date(x, u"ends"_qs, d.ends);
    x.writeStartElement(u"protocol"_qs);
    text(x, u"number"_qs, d.protocolNumber);
    date(x, u"date"_qs, d.protocolDate);
    x.writeEndElement();
    x.writeEndElement();
    text(x, u"sender"_qs, d.sender);
    x.writeStartElement(u"person"_qs);
    element(x, u"lastName"_qs, d.person.lastName);
    element(x, u"firstName"_qs, d.person.firstName);
    text(x, u"middleName"_qs, d.person.middleName);
    date(x, u"birthDate"_qs, d.person.birthDate);
    text(x, u"snils"_qs, d.person.snils);
    x.writeEndElement();
    element(x, u"organisation"_qs, d.organisation);
    x.writeStartElement(u"groups"_qs);
    for (const BureauGroup& g : d.groups)
        writeGroup(x, g);
    x.writeEndElement();
    x.writeStartElement(u"outcome"_qs);
    x.writeTextElement(u"recover"_qs, OutcomeText(d.recover));
    x.writeTextElement(u"compens"_qs, OutcomeText(d.compens));
    text(x, u"comment"_qs, d.outcomeNote);
    x.writeEndElement();
    x.writeStartElement(u"signer"_qs);
    text(x, u"name"_qs, d.signerName);
    text(x, u"position"_qs, d.signerPosition);
    x.writeEndElement();
}

}  // namespace

void BureauXmlWriter::write(const BureauDocument& d, QIODevice& out) const {
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    // Declared before the root is started so that it lands on the root; the children, written
    // without a prefix, then belong to the same namespace.
    x.writeDefaultNamespace(kNamespace);
    x.writeStartElement(kNamespace, u"bureauReport"_qs);
    x.writeAttribute(u"date"_qs, d.date.toString(Qt::ISODate));
    writeBody(x, d);
    x.writeEndElement();
    x.writeEndDocument();
    // The writer remembers a failure, so one check after the last call covers them all. Part of
    // the text may already be in the device when this throws.
    if (x.hasError())
        throw Error(u"Файл не записан: "_qs + out.errorString());
}

}  // namespace korvel
