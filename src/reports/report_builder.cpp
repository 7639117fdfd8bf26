/*
 * Runs one query for the requested kind of report and turns its records into the typed rows of a
 * Report. BuildReport checks the request, fills the heading, then passes the Report to one of four
 * fillers, which set the columns, bind the parameters and append rows in the order the query
 * returns them. Values meet their columns by position alone, so the list given to addRow must
 * follow the order of out.columns. Totals are not added up here: they arrive as flagged records of
 * the query.
 */
#include "reports/report_builder.h"

#include "data/errors.h"
#include "data/query.h"
#include "records/deadline_alert.h"
#include "records/event_types.h"
#include "records/ipra_states.h"
#include "reports/report_sql.h"

namespace korvel {

namespace {

// The caption belongs to the page that PageOfType gives for the code, not to the code itself. A
// null code gives empty text, so callers that need a word for "all groups" must test their flag
// first.
QString groupName(const Field& code) {
    return code.isNull() ? QString() : TypeCaption(PageOfType(code.asInteger()));
}

// Keeps null apart from zero: a null gives an invalid QVariant and so an empty cell, while a
// stored 0 is shown as 0.
QVariant integerCell(const Field& f) {
    return f.isNull() ? QVariant() : QVariant(f.asInteger());
}

// A date cell; the system's "no date" (30.12.1899) stays empty.
QVariant dateCell(const Field& f) {
    if (f.isNull())
        return {};
    const Day d = f.asDay();
    return d == kNoDate ? QVariant() : QVariant(dateOfDay(d));
}

QString textOf(const Field& f) {
    return f.isNull() ? QString() : f.asString().trimmed();
}

// Binds the four parameters that the summary, overdue and results statements share, so each of
// those must name from, to, org and grp. Today and the alert period are bound by the fillers that
// need them.
void bindPeriod(Query& q, const ReportRequest& r) {
    q.setDate(u"from"_qs, r.from);
    q.setDate(u"to"_qs, r.to);
    q.setInteger(u"org"_qs, r.orgId);
    q.setInteger(u"grp"_qs, r.group);
}

// One record makes one row, and two flags tell the levels apart. With all_orgs 0 and all_groups 1
// the row is an organisation's total, its name beside «Все группы»; with both at 1 it is the grand
// total, «Итого» beside «Все группы». Either flag makes the row bold.
void summary(Connection& con, const ReportRequest& r, const ReportContext& c, Report& out) {
    out.columns = {{u"Ответственная организация"_qs, ColumnKind::Text},
                   {u"Группа мероприятий"_qs, ColumnKind::Text},
                   {u"ИПРА"_qs, ColumnKind::Integer},
                   {u"ИПРА с мероприятиями"_qs, ColumnKind::Integer},
                   {u"Отправлено мероприятий"_qs, ColumnKind::Integer},
                   {u"Возвращено мероприятий"_qs, ColumnKind::Integer},
                   {u"Принято мероприятий"_qs, ColumnKind::Integer},
                   {u"Просроченных ИПРА"_qs, ColumnKind::Integer},
                   {u"К отправке в бюро"_qs, ColumnKind::Integer},
                   {u"Отправлено в бюро"_qs, ColumnKind::Integer},
                   {u"Просрочена отправка"_qs, ColumnKind::Integer}};
    Query q(con, u"adoqRepSummary"_qs, SummarySql(r.basis));
    bindPeriod(q, r);
    q.setDay(u"today"_qs, c.today);
    // Constructed before open(), so its destructor runs however the function is left, also when
    // open() or a field read throws.
    CloseOnExit closer(q);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const bool allOrgs = q[u"all_orgs"_qs].asInteger() == 1;
        const bool allGroups = q[u"all_groups"_qs].asInteger() == 1;
        QString org = allOrgs ? u"Итого"_qs : textOf(q[u"org_name"_qs]);
        // A total over all organisations may carry a null id too; testing the flag first keeps it
        // «Итого» instead of «Не распределены».
        if (!allOrgs && q[u"resp_mo_id"_qs].isNull())
            org = u"Не распределены"_qs;
        const QString group = allGroups ? u"Все группы"_qs : groupName(q[u"typeid"_qs]);
        out.addRow({org, group, integerCell(q[u"ipras"_qs]), integerCell(q[u"with_events"_qs]),
                    integerCell(q[u"sent"_qs]), integerCell(q[u"returned"_qs]),
                    integerCell(q[u"accepted"_qs]), integerCell(q[u"overdue"_qs]),
                    integerCell(q[u"to_send"_qs]), integerCell(q[u"bureau_sent"_qs]),
                    integerCell(q[u"report_late"_qs])},
                   allOrgs || allGroups);
    }
}

// Which IPRAs are listed is settled by the statement from today and the alert period. Here
// is_overdue only picks the word in the last column: 1 gives «просрочено», anything else
// «истекает». No row is a total.
void overdue(Connection& con, const ReportRequest& r, const ReportContext& c, Report& out) {
    out.columns = {{u"ФИО"_qs, ColumnKind::Text},
                   {u"СНИЛС"_qs, ColumnKind::Text},
                   {u"№ ИПРА"_qs, ColumnKind::Text},
                   {u"Срок окончания"_qs, ColumnKind::Date},
                   {u"Ответственная организация"_qs, ColumnKind::Text},
                   {u"Группа мероприятий"_qs, ColumnKind::Text},
                   {u"Состояние"_qs, ColumnKind::Text},
                   {u"Срок"_qs, ColumnKind::Text}};
    Query q(con, u"adoqRepOverdue"_qs, OverdueSql(r.basis));
    bindPeriod(q, r);
    q.setDay(u"today"_qs, c.today);
    q.setInteger(u"alert_period"_qs, c.alertPeriod);
    CloseOnExit closer(q);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const bool late = q[u"is_overdue"_qs].asInteger() == 1;
        out.addRow({textOf(q[u"person"_qs]), textOf(q[u"snils"_qs]), textOf(q[u"prgnum"_qs]),
                    dateCell(q[u"enddt"_qs]), textOf(q[u"resp"_qs]), groupName(q[u"typeid"_qs]),
                    IpraStateName(q[u"state"_qs].asInteger()),
                    late ? u"просрочено"_qs : u"истекает"_qs});
    }
}

void results(Connection& con, const ReportRequest& r, Report& out) {
    out.columns = {
        {u"Группа мероприятий"_qs, ColumnKind::Text}, {u"Результат"_qs, ColumnKind::Text},
        {u"Мероприятий"_qs, ColumnKind::Integer},     {u"Принято"_qs, ColumnKind::Integer},
        {u"Отправлено"_qs, ColumnKind::Integer},      {u"Возвращено"_qs, ColumnKind::Integer},
        {u"Вводится"_qs, ColumnKind::Integer}};
    Query q(con, u"adoqRepResults"_qs, ResultsSql(r.basis));
    bindPeriod(q, r);
    CloseOnExit closer(q);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const bool allGroups = q[u"all_groups"_qs].asInteger() == 1;
        // An event without a result and a group's total can both have a null result; the flag
        // separates them, so the first shows an empty cell and the second «Все результаты».
        const bool allResults = q[u"all_results"_qs].asInteger() == 1;
        const QString group = allGroups ? u"Итого"_qs : groupName(q[u"typeid"_qs]);
        const QString result = allResults ? u"Все результаты"_qs : textOf(q[u"result"_qs]);
        out.addRow({group, result, integerCell(q[u"total"_qs]), integerCell(q[u"accepted"_qs]),
                    integerCell(q[u"sent"_qs]), integerCell(q[u"returned"_qs]),
                    integerCell(q[u"recording"_qs])},
                   allGroups || allResults);
    }
}

// A null or endless end makes the whole period «Бессрочно» and drops the start. With an end but a
// null start, the text opens with the dash.
QString periodText(const Field& from, const Field& to) {
    if (to.isNull() || to.asDay() == kEndless)
        return u"Бессрочно"_qs;
    const QString start = from.isNull() ? QString() : dayText(from.asDay());
    return start + u" – "_qs + dayText(to.asDay());
}

// The end of an IPRA's term in words where the date is one of the two markers.
QString termText(const Field& end) {
    if (end.isNull() || end.asDay() == kEndless)
        return u"бессрочно"_qs;
    return end.asDay() == kNoDate ? u"не указан"_qs : dayText(end.asDay());
}

// The heading and the table come from the same result: the IPRA's own fields are read from the
// first record, then the loop goes over the records from that one on, one event or one empty group
// each.
void sheet(Connection& con, const ReportRequest& r, Report& out) {
    out.columns = {
        {u"Группа мероприятий"_qs, ColumnKind::Text}, {u"Период исполнения"_qs, ColumnKind::Text},
        {u"Мероприятие"_qs, ColumnKind::Text},        {u"Исполнитель"_qs, ColumnKind::Text},
        {u"Результат"_qs, ColumnKind::Text},          {u"Дата выполнения"_qs, ColumnKind::Date},
        {u"Состояние"_qs, ColumnKind::Text}};
    Query q(con, u"adoqRepSheet"_qs, SheetSql());
    q.setInteger(u"prgid"_qs, r.prgId);
    q.setInteger(u"org"_qs, r.orgId);
    CloseOnExit closer(q);
    q.open();
    // Nothing matched prgid and org together; the check must precede the field reads below, which
    // need a current record.
    if (q.recordCount() == 0)
        throw Error(u"ИПРА не найдена"_qs);
    q.first();
    auto date = [](const Field& f) {
        return f.isNull() || f.asDay() == kNoDate ? QString() : dayText(f.asDay());
    };
    // A missing part of the name leaves two blanks in the join; simplified() reduces them to one
    // and trims the ends.
    const QString person =
        QStringList{textOf(q[u"lname"_qs]), textOf(q[u"fname"_qs]), textOf(q[u"sname"_qs])}
            .join(u' ')
            .simplified();
    // The arguments go into one arg() call, which replaces the markers in a single pass, so a "%1"
    // inside a stored value stays as it is.
    out.preamble = {u"Получатель: %1, дата рождения %2, СНИЛС %3"_qs.arg(
                        person, date(q[u"bdate"_qs]), textOf(q[u"snils"_qs])),
                    u"ИПРА № %1 от %2, протокол № %3 от %4"_qs.arg(
                        textOf(q[u"prgnum"_qs]), date(q[u"prgdt"_qs]), textOf(q[u"docnum"_qs]),
                        date(q[u"docdt"_qs])),
                    u"Срок окончания: %1"_qs.arg(termText(q[u"enddt"_qs])),
                    u"Ответственная организация: %1"_qs.arg(textOf(q[u"resp"_qs])),
                    u"Состояние: %1"_qs.arg(IpraStateName(q[u"state"_qs].asInteger()))};
    // There is no first() here: the cursor still stands on the record the heading was read from,
    // and that record is also the first row.
    for (; !q.eof(); q.next()) {
        if (q[u"typeid"_qs].isNull())
            break;  // an IPRA without groups of measures: only its heading
        const QString group = groupName(q[u"typeid"_qs]);
        const QString period = periodText(q[u"pfrom"_qs], q[u"pto"_qs]);
        if (q[u"ev_id"_qs].isNull()) {
            // The four empty values hold the places of event, executor, result and date, so that
            // the text falls under «Состояние».
            out.addRow({group, period, QVariant(), QVariant(), QVariant(), QVariant(),
                        u"Мероприятий нет"_qs});
            continue;
        }
        out.addRow({group, period, textOf(q[u"ev_name"_qs]), textOf(q[u"executor"_qs]),
                    textOf(q[u"result"_qs]), dateCell(q[u"done"_qs]),
                    q[u"ev_state"_qs].isNull()
                        ? QVariant()
                        : QVariant(EventStateName(q[u"ev_state"_qs].asInteger()))});
    }
}

QString organisationName(Connection& con, int id) {
    Query q(con, u"adoqRepOrg"_qs, u"select name from rhb_exc where id=:id"_qs);
    q.setInteger(u"id"_qs, id);
    CloseOnExit closer(q);
    q.open();
    if (q.recordCount() == 0)
        throw Error(u"Нет организации с кодом %1"_qs.arg(id));
    q.first();
    return textOf(q[u"name"_qs]);
}

}  // namespace

QString ReportTitle(ReportKind kind) {
    switch (kind) {
        case ReportKind::Summary:
            return u"Сводка исполнения ИПРА"_qs;
        case ReportKind::Overdue:
            return u"Просроченные ИПРА и ИПРА с истекающим сроком"_qs;
        case ReportKind::Sheet:
            return u"Лист исполнения ИПРА"_qs;
        case ReportKind::Results:
            return u"Мероприятия по результатам"_qs;
    }
    // Reached only by a value outside the kinds above; the title is then empty.
    return {};
}

Report BuildReport(Connection& connection, const ReportRequest& request,
                   const ReportContext& context) {
    // Comes before the first query, so a request refused by an exception costs no database work.
    CheckRequest(request);
    Report out;
    out.title = ReportTitle(request.kind);
    out.organisation = context.organisation;
    out.period = PeriodLine(request);
    out.made = dateOfDay(context.today);
    // The sheet is left out because sheet() assigns the whole preamble, which would discard this
    // line, and writes its own line for the responsible organisation.
    if (request.orgId != 0 && request.kind != ReportKind::Sheet)
        out.preamble.append(u"Ответственная организация: "_qs +
                            organisationName(connection, request.orgId));
    switch (request.kind) {
        case ReportKind::Summary:
            out.sheetName = u"Сводка"_qs;
            summary(connection, request, context, out);
            break;
        case ReportKind::Overdue:
            out.sheetName = u"Сроки"_qs;
            overdue(connection, request, context, out);
            break;
        case ReportKind::Results:
            out.sheetName = u"Результаты"_qs;
            results(connection, request, out);
            break;
        case ReportKind::Sheet:
            out.sheetName = u"Лист исполнения"_qs;
            sheet(connection, request, out);
            break;
    }
    return out;
}

int ReadAlertPeriod(Connection& connection) {
    Query q(connection, u"adoqRepAlertPeriod"_qs,
            u"select * from k_vars where name='AlertPeriod'"_qs);
    CloseOnExit closer(q);
    q.open();
    q.first();
    // The cast keeps the low eight bits, so the result lies within 0 to 255: a stored 30 is
    // returned as 30, a stored 300 as 44.
    return quint8(q.field(u"val"_qs).asInteger());
}

}  // namespace korvel
