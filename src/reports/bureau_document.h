#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace korvel {

// What the department reports back to the bureau on one IPRA: the read model every format
// of the document is written from (a format is a BureauWriter, bureau_writer.h). A date that
// is none (missing, 30.12.1899, 01.01.0001) is an invalid QDate.

struct BureauEvent {  // an accepted event of a group
    QString name;
    QString executor;
    QDate date;
};

struct BureauGroup {  // a prescribed group with its accepted result
    int typeId = 0;   // 2, 3, 4 or 99
    QString caption;  // «Медицинская реабилитация», …
    QDate from;
    QDate to;
    bool done = false;
    QString reason;  // why not, when not done
    QDate resultDate;
    QString resultNote;
    std::vector<BureauEvent> events;
};

struct BureauPerson {
    QString lastName;
    QString firstName;
    QString middleName;
    QDate birthDate;
    QString snils;
};

struct BureauDocument {
    int prgId = 0;
    qint64 version = 0;  // of what it is made of, as a sent mark names it (k_bureau_sent)
    QString number;
    QDate issued;
    QDate ends;
    bool endless = false;  // a term without end (01.01.0001), not a date missing
    QString protocolNumber;
    QDate protocolDate;
    QString sender;  // the bureau that issued the IPRA, as the import stored it
    BureauPerson person;
    QString organisation;  // the responsible one
    std::vector<BureauGroup> groups;
    QString recover;  // полное, частичное or отсутствуют, as stored
    QString compens;
    QString outcomeNote;
    QString signerName;  // k_vars BureauSignerName and BureauSignerPosition
    QString signerPosition;
    QDate date;  // of the document
};

}  // namespace korvel
