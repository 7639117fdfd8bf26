#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

class Field;
class Query;

// The texts of the IPRA detail panels, composed from the rows of the list
// and of the two detail queries. NULLs (which the import never writes) read
// as empty texts here, so a panel never stops half filled.

// lname, fname and sname, each trimmed, joined by single blanks.
QString personFio(const QString& lname, const QString& fname, const QString& sname);

// The term after "Срок до": the end date, "бессрочно" for 01.01.0001, or "(дата не указана)"
// for day 0 (a document without an end date).
QString ipraTermText(const QString& strEndDt);

// The four memo lines of one document.
QStringList documentLines(const QString& title, const QString& series, const QString& numb,
                          const QString& issuer, const QString& issueDate);

// Heading of an address type; empty for a type that has none.
QString addressHeading(int atype);

// A column as text for a panel: empty for NULL, dates as DD.MM.YYYY.
QString panelText(const Field& field);

// What adoqDistrDoc gives the two document memos.
struct DocumentTexts {
    QStringList owner;
    QStringList representative;
    QString representativeFio;
    bool hasRepresentative = false;
};

// Walks an open adoqDistrDoc result from its first row: owner (ptype 0) and
// representative (ptype 1) documents in the order they arrive; other rows
// are skipped.
DocumentTexts documentTexts(Query& docs);

// Walks an open adoqDistrAddr result from its first row: per address its
// heading, afull, "Телефон: " + phone and an empty line, without the empty
// line after the last address. A type without a heading repeats the heading
// of the address before it.
QStringList addressLines(Query& addresses);

}  // namespace korvel
