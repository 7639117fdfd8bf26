#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One row of the audit trail as it was read: a change of a row of an audited table.
struct AuditRow {
    QDateTime at;
    QString dbUser;  // the database account that made the change
    QString login;   // the program's login it was signed in as; empty when unknown
    QString table;
    QString op;  // INSERT, UPDATE or DELETE
    QJsonObject old;
    QJsonObject now;
    QString dictionaryName;  // of the event's dictionary entry, when it names one
};

// One line of an IPRA's history: when, who, and what was done.
struct HistoryLine {
    QDateTime at;
    QString who;
    QString what;
    // "21.12.2026 13:45:10 REVIEW: Мероприятие «Путёвка» принято"
    QString text() const;
};

// What one audit row tells of its IPRA; none for a row that tells nothing of it (another
// table, or an update that changed nothing the history speaks of).
std::optional<HistoryLine> DescribeAuditRow(const AuditRow& row);

// The history of an IPRA from the audit trail: who imported it, distributed it, recorded,
// sent, returned and accepted its events, and when; newest first.
QList<HistoryLine> LoadIpraHistory(int prgId);

}  // namespace korvel
