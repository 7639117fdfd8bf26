#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace korvel::test {

class TestDatabase;

// One IPRA as the distribution list sees it, stored with plain SQL.
struct IpraRow {
    QString prgnum = u"1.44.44/2023"_qs;
    QDate prgdt{2023, 1, 10};
    QString lname = u"Иванов"_qs;
    QString fname = u"Иван"_qs;
    QString sname = u"Иванович"_qs;
    QDate bdate{1960, 5, 17};
    QString snils = u"123-456-789 01"_qs;
    // Without a sender row the IPRA has no send_mo and no end date.
    bool senderRow = true;
    QString sendMo = u"ГБУЗ ОКБ"_qs;
    QDate enddt{2030, 1, 1};
    std::optional<int> respMoId{};  // resp_mo is that organisation's name
};

// Empties every IPRA table and the sender names.
void clearIpras(TestDatabase& db);
// Returns prg.id.
int insertIpra(TestDatabase& db, const IpraRow& row);
// Returns k_person.id.
int insertPerson(TestDatabase& db, int prgid, int ptype, const QString& lname, const QString& fname,
                 const QString& sname);
void insertDoc(TestDatabase& db, int pid, const QString& title, const QString& series,
               const QString& numb, const QString& issuer, const QDate& issued);
void insertAddress(TestDatabase& db, int pid, int atype, const QString& afull,
                   const QString& phone);
// A recorded event of the given state, which decides the IPRA's state.
void insertEvent(TestDatabase& db, int prgid, int state);
// tid NULL leaves the name unmatched.
void insertSenderName(TestDatabase& db, const QString& rname, std::optional<int> tid,
                      const QString& tname);

// A text as an SQL literal.
QString lit(const QString& text);
QString lit(const QDate& date);

}  // namespace korvel::test
