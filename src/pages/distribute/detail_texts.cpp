/*
 * Turns query rows into the texts of the detail panels without touching a widget. documentTexts
 * and addressLines walk a query the caller has already opened, read its columns through panelText
 * and build memo lines with the smaller helpers. Both leave the query at its end, and opening and
 * closing it stays with the caller.
 */
#include "pages/distribute/detail_texts.h"
#include "records/address_types.h"

#include "data/field.h"
#include "data/query.h"

namespace korvel {

QString personFio(const QString& lname, const QString& fname, const QString& sname) {
    return lname.trimmed() + u' ' + fname.trimmed() + u' ' + sname.trimmed();
}

QString ipraTermText(const QString& strEndDt) {
    // The dates are compared as text, so strEndDt has to arrive as DD.MM.YYYY, the form to_char
    // gives strenddt in the list's SQL.
    if (strEndDt == u"01.01.0001")
        return u"бессрочно"_qs;
    // The import stores a document without an end date as day 0, the system's "no date".
    if (strEndDt == u"30.12.1899")
        return u"(дата не указана)"_qs;
    return strEndDt;
}

QStringList documentLines(const QString& title, const QString& series, const QString& numb,
                          const QString& issuer, const QString& issueDate) {
    return {title, u"Серия: "_qs + series + u" Номер: "_qs + numb, u"Выдан "_qs + issuer,
            u"Дата выдачи "_qs + issueDate};
}

QString addressHeading(int atype) {
    return addressTypeLabel(atype);
}

QString panelText(const Field& field) {
    return field.isNull() ? QString() : field.displayText();
}

DocumentTexts documentTexts(Query& docs) {
    DocumentTexts out;
    for (docs.first(); !docs.eof(); docs.next()) {
        const Field ptype = docs[u"ptype"_qs];
        if (ptype.isNull())
            continue;
        const QStringList lines =
            documentLines(panelText(docs[u"title"_qs]), panelText(docs[u"series"_qs]),
                          panelText(docs[u"numb"_qs]), panelText(docs[u"issuer"_qs]),
                          panelText(docs[u"issuedt"_qs]));
        switch (ptype.asInteger()) {
            case 0:
                out.owner += lines;
                break;
            case 1:
                out.hasRepresentative = true;
                // A later ptype 1 row replaces the name but adds its lines: two documents give the
                // name from the second row and eight memo lines.
                out.representativeFio =
                    personFio(panelText(docs[u"lname"_qs]), panelText(docs[u"fname"_qs]),
                              panelText(docs[u"sname"_qs]));
                out.representative += lines;
                break;
            default:
                break;
        }
    }
    return out;
}

QStringList addressLines(Query& addresses) {
    QStringList lines;
    QString heading;
    for (addresses.first(); !addresses.eof(); addresses.next()) {
        const Field atype = addresses[u"atype"_qs];
        if (const QString h = atype.isNull() ? QString() : addressHeading(atype.asInteger());
            !h.isEmpty())
            heading = h;
        // An address takes four lines, so two addresses end as 4 + 4 - 1 = 7 once the last blank
        // is dropped. If the first address has a type without a heading, its heading line is
        // empty.
        lines << heading << panelText(addresses[u"afull"_qs])
              << u"Телефон: "_qs + panelText(addresses[u"phone"_qs]) << QString();
    }
    // An empty result has no closing blank line, and removeLast must not be called on an empty
    // list.
    if (!lines.isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace korvel
