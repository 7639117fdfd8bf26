/*
 * Turns the audit rows of one IPRA into lines of Russian text. LoadIpraHistory reads the rows and
 * parses their old and new JSON into an AuditRow; DescribeAuditRow then picks a describing
 * function by table name and adds the time and the user. A describing function that returns none
 * drops its row from the history. After a DELETE the content is taken from old, otherwise from
 * now.
 */
#include "records/ipra_history.h"

#include "data/dm.h"
#include "records/event_types.h"
#include "records/ipra_results.h"

#include <QDate>
#include <QJsonDocument>

namespace korvel {

namespace {

// Going through QVariant makes numbers and strings alike readable as text; a missing or null value
// gives an empty string, which callers test for.
QString textOf(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toVariant().toString().trimmed();
}

// A key absent from both sides counts as unchanged, but absent on one side and null on the other
// counts as a change.
bool differs(const AuditRow& row, const char* key) {
    return row.old.value(QLatin1String(key)) != row.now.value(QLatin1String(key));
}

// The event as the user knows it: its typed name, else its dictionary name, else its number.
QString eventLabel(const AuditRow& row) {
    const QJsonObject& e = row.op == u"DELETE" ? row.old : row.now;
    QString name = textOf(e, "name");
    if (name.isEmpty())
        name = row.dictionaryName.trimmed();
    if (!name.isEmpty())
        return u"Мероприятие «%1»"_qs.arg(name);
    return u"Мероприятие № %1"_qs.arg(textOf(e, "id"));
}

std::optional<QString> describeAssignment(const AuditRow& row) {
    if (row.op == u"INSERT") {
        const QString sender = textOf(row.now, "send_mo");
        return sender.isEmpty() ? u"ИПРА загружена"_qs
                                : u"ИПРА загружена, направившая организация: %1"_qs.arg(sender);
    }
    if (row.op == u"DELETE")
        return u"Удалены сведения о медицинских организациях ИПРА"_qs;
    // The responsible organisation is tested before the repeated load, so an update that also
    // moved udt is told as an assignment. With resp_mo_id going from null to 12 it is assigned,
    // from 12 to 15 changed, from 12 to null withdrawn.
    if (differs(row, "resp_mo_id")) {
        const QString now = textOf(row.now, "resp_mo");
        if (row.now.value(u"resp_mo_id"_qs).isNull())
            return u"ИПРА снята с ответственной организации"_qs;
        if (row.old.value(u"resp_mo_id"_qs).isNull())
            return u"Назначена ответственная организация: %1"_qs.arg(now);
        return u"Ответственная организация изменена: %1 (была %2)"_qs.arg(
            now, textOf(row.old, "resp_mo"));
    }
    // udt is compared too, so an update that moved only the stamp still counts as a repeated load.
    if (differs(row, "send_mo") || differs(row, "enddt") || differs(row, "udt"))
        return u"ИПРА загружена повторно"_qs;
    return std::nullopt;
}

std::optional<QString> describeEvent(const AuditRow& row) {
    const QString label = eventLabel(row);
    if (row.op == u"DELETE")
        return label + u" удалено"_qs;
    // The line follows the state after the change, whether or not this change touched it. A
    // missing or non-numeric state becomes -1 and falls to the default.
    switch (row.now.value(u"state"_qs).toInt(-1)) {
        case 0:
            return label + u" записано"_qs;
        case 1:
            return label + u" возвращено"_qs;
        case 2:
            return label + u" закрыто и отправлено"_qs;
        case 3:
            return label + u" принято"_qs;
        default:
            return label + u" изменено"_qs;
    }
}

// A group by its tab caption; a code outside the four by its number.
QString groupCaption(const QJsonObject& o) {
    const int type = o.value(u"typeid"_qs).toInt();
    // Type 3 gives page 1 and its quoted caption; type 7 gives page -1 and is shown as № 7.
    const int page = PageOfType(type);
    return page < 0 ? u"№ %1"_qs.arg(type) : u"«%1»"_qs.arg(TypeCaption(page));
}

// A return's reason: the event's (or result's) own line says that it went back.
std::optional<QString> describeReturn(const AuditRow& row) {
    if (row.op != u"INSERT")
        return std::nullopt;
    const QString reason = textOf(row.now, "reason");
    // QJsonValue does not treat an absent key as null, so this test relies on the JSON carrying an
    // empty evid as an explicit null.
    if (!row.now.value(u"evid"_qs).isNull())
        return u"Причина возврата мероприятия № %1: %2"_qs.arg(textOf(row.now, "evid"), reason);
    // A result's return names its group; the outcome's is of type 0.
    if (row.now.value(u"typeid"_qs).toInt() == 0)
        return u"Причина возврата итога ИПРА: %1"_qs.arg(reason);
    return u"Причина возврата результата по группе %1: %2"_qs.arg(groupCaption(row.now), reason);
}

// What a result or the outcome went through, by its state as events are told.
QString stateWords(const AuditRow& row) {
    // Without this test, editing a result that stays in state 2 would be told as sending it for
    // checking again. An INSERT skips it and is told by its state.
    if (row.op == u"UPDATE" && !differs(row, "state"))
        return u"изменён"_qs;
    switch (row.now.value(u"state"_qs).toInt(-1)) {
        case 0:
            return u"записан"_qs;
        case 1:
            return u"возвращён"_qs;
        case 2:
            return u"отправлен на проверку"_qs;
        case 3:
            return u"принят"_qs;
        default:
            return u"изменён"_qs;
    }
}

// An update that only stamped the row again tells nothing.
bool onlyStamped(const AuditRow& row) {
    if (row.op != u"UPDATE")
        return false;
    // The stamp is removed from copies, since the row is still needed by the caller; one
    // difference in any other key makes the update worth telling.
    QJsonObject old = row.old, now = row.now;
    old.remove(u"udt"_qs);
    now.remove(u"udt"_qs);
    return old == now;
}

std::optional<QString> describeGroupResult(const AuditRow& row) {
    if (onlyStamped(row))
        return std::nullopt;
    const QJsonObject& r = row.op == u"DELETE" ? row.old : row.now;
    const QString label = u"Результат по группе %1"_qs.arg(groupCaption(r));
    if (row.op == u"DELETE")
        return label + u" удалён"_qs;
    // A result not done shows the dictionary's words for its reason, or the bare reason_id when
    // there are none: reason 3 without a name reads "не выполнено: 3".
    const QString verdict = r.value(u"done"_qs).toBool()
                                ? u"Выполнено"_qs
                                : u"не выполнено: %1"_qs.arg(row.dictionaryName.trimmed().isEmpty()
                                                                 ? textOf(r, "reason_id")
                                                                 : row.dictionaryName.trimmed());
    // One arg call fills all three places together, so a percent sign and digit inside the
    // dictionary's text are not taken for a place.
    return u"%1 %2: %3"_qs.arg(label, stateWords(row), verdict);
}

std::optional<QString> describeOutcome(const AuditRow& row) {
    if (onlyStamped(row))
        return std::nullopt;
    if (row.op == u"DELETE")
        return u"Итог ИПРА удалён"_qs;
    return u"Итог ИПРА %1: восстановление — %2, компенсация — %3"_qs.arg(
        stateWords(row), OutcomeText(textOf(row.now, "recover")),
        OutcomeText(textOf(row.now, "compens")));
}

// Closed without execution (with its reason from the dictionary), by a refusal, or reopened.
std::optional<QString> describeClosure(const AuditRow& row) {
    // Reopening deletes the closure row, so the deletion is the event to tell.
    if (row.op == u"DELETE")
        return u"ИПРА открыта вновь"_qs;
    if (row.op != u"INSERT")
        return std::nullopt;
    // The date is stored in the JSON as ISO text: 2027-01-02 becomes 02.01.2027, and text that is
    // no date gives an empty string.
    const QString day =
        QDate::fromString(textOf(row.now, "dt"), Qt::ISODate).toString(u"dd.MM.yyyy"_qs);
    // A result_id marks a closure by refusal, which is worded without the dictionary's reason or
    // the note.
    if (!row.now.value(u"result_id"_qs).isNull())
        return u"ИПРА закрыта %1: принят отказ от реализации ИПРА в целом"_qs.arg(day);
    QString text = u"ИПРА закрыта %1: %2"_qs.arg(day, row.dictionaryName.trimmed());
    if (const QString note = textOf(row.now, "note"); !note.isEmpty())
        text += u" (%1)"_qs.arg(note);
    return text;
}

// A sent mark of the report to the bureau (its version's own changes are not written).
std::optional<QString> describeSentMark(const AuditRow& row) {
    if (row.op != u"UPDATE" || row.now.value(u"sent_version"_qs).isNull())
        return std::nullopt;
    return u"Сведения отправлены в бюро"_qs;
}

// Text that does not parse gives an empty object, the same as a null field, so a bad value does
// not stop the history from loading.
QJsonObject objectOf(const Field& f) {
    if (f.isNull())
        return {};
    return QJsonDocument::fromJson(f.asString().toUtf8()).object();
}

}  // namespace

QString HistoryLine::text() const {
    return u"%1 %2: %3"_qs.arg(at.toString(u"dd.MM.yyyy HH:mm:ss"_qs), who, what);
}

// A table without a branch here leaves what empty and its rows never show, so a newly audited
// table needs its own branch.
std::optional<HistoryLine> DescribeAuditRow(const AuditRow& row) {
    std::optional<QString> what;
    if (row.table == u"k_ipra_mo")
        what = describeAssignment(row);
    else if (row.table == u"k_evdt")
        what = describeEvent(row);
    else if (row.table == u"k_return")
        what = describeReturn(row);
    else if (row.table == u"k_group_result")
        what = describeGroupResult(row);
    else if (row.table == u"k_outcome")
        what = describeOutcome(row);
    else if (row.table == u"k_ipra_close")
        what = describeClosure(row);
    else if (row.table == u"k_bureau_sent")
        what = describeSentMark(row);
    if (!what)
        return std::nullopt;
    return HistoryLine{row.at, row.login.isEmpty() ? row.dbUser : row.login, *what};
}

QList<HistoryLine> LoadIpraHistory(int prgId) {
    Query& q = dm->adoqIpraHistory;
    CloseOnExit closer(q);
    q.setInteger(u"prgid"_qs, prgId);
    q.open();
    QList<HistoryLine> lines;
    for (q.first(); !q.eof(); q.next()) {
        AuditRow row;
        row.at = q[u"at"_qs].value().toDateTime();
        row.dbUser = q[u"db_user"_qs].isNull() ? QString() : q[u"db_user"_qs].asString();
        // A null login becomes empty text, on which DescribeAuditRow falls back to the database
        // user.
        row.login = q[u"login"_qs].isNull() ? QString() : q[u"login"_qs].asString();
        row.table = q[u"tbl"_qs].asString();
        row.op = q[u"op"_qs].asString();
        row.old = objectOf(q[u"old"_qs]);
        row.now = objectOf(q[u"new"_qs]);
        row.dictionaryName = q[u"dicname"_qs].isNull() ? QString() : q[u"dicname"_qs].asString();
        // Lines keep the order of the query's rows, but there may be fewer of them than rows.
        if (const auto line = DescribeAuditRow(row))
            lines.append(*line);
    }
    return lines;
}

}  // namespace korvel
