/*
 * Gives each bureau mark its words and builds the SQL that works the mark out for a row. The SQL
 * yields the enum's own numbers, so a code read from a query turns back into a mark through
 * BureauMarkOfCode. Renumbering the enum changes both sides together.
 */
#include "lists/bureau_marks.h"

#include "lists/work_lists.h"

namespace korvel {

// The IPRA list's SQL puts these names between single quotes as they are, so an apostrophe in one
// would break that statement.
QString BureauMarkName(BureauMark mark) {
    switch (mark) {
        case BureauMark::Sent:
            return u"отправлено"_qs;
        case BureauMark::ChangedAfterSending:
            return u"изменено после отправки"_qs;
        case BureauMark::Late:
            return u"просрочена отправка"_qs;
        case BureauMark::ToSend:
            return u"к отправке"_qs;
    }
    return {};
}

QString BureauMarkHint(BureauMark mark) {
    switch (mark) {
        case BureauMark::Sent:
            return u"Сведения отправлены в бюро и с тех пор не менялись"_qs;
        case BureauMark::ChangedAfterSending:
            return u"Результаты, итог или принятые мероприятия изменились после отправки: "
                   "сведения нужно отправить снова"_qs;
        case BureauMark::Late:
            return u"Срок отправки сведений в бюро (за установленное в настройках число дней до "
                   "окончания ИПРА, по умолчанию 30) прошёл, а сведения не отправлены"_qs;
        case BureauMark::ToSend:
            return u"Результаты по всем группам и итог приняты: сведения готовы к отправке"_qs;
    }
    return {};
}

// The range test relies on the marks being numbered without gaps from Sent to ToSend: 1 to 4 pass,
// 0 and 5 give none.
std::optional<BureauMark> BureauMarkOfCode(int code) {
    if (code < int(BureauMark::Sent) || code > int(BureauMark::ToSend))
        return std::nullopt;
    return BureauMark(code);
}

QString bureauSentSql(const QString& row) {
    return u"%1.id in (select prgid from kv_bureau_sent where not changed)"_qs.arg(row);
}

// The first branch that holds wins, so a row both late and ready gets 3, not 4. Each arg() fills
// the lowest-numbered marker left, so the calls must keep the order of the markers.
QString bureauMarkSql(const QString& row, const QString& today) {
    // Sent (changed or not) says so; else late (the work list's rule), else to send (a closed
    // IPRA's refusal too). Each a set the statement works out once, each row only looked up
    // in it.
    return u"case when %1.id in (select prgid from kv_bureau_sent where not changed) then %2 "
           "when %1.id in (select prgid from kv_bureau_sent where changed) then %3 when %4 then "
           "%5 when %6 then %7 end"_qs.arg(row)
               .arg(int(BureauMark::Sent))
               .arg(int(BureauMark::ChangedAfterSending))
               .arg(workListRuleSql(WorkList::ReportLate, row, today))
               .arg(int(BureauMark::Late))
               .arg(u"%1.id in (select prgid from kv_bureau_ready)"_qs.arg(row))
               .arg(int(BureauMark::ToSend));
}

}  // namespace korvel
