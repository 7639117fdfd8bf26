// The IPRA's state and deadlines as one table of cases (state × end date × today), tried on
// the program's rules and on the server's functions alike, and then as stored IPRAs: the
// work lists, their counts and the row colours agree on every case.
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "data/query.h"
#include "harness/test_database.h"
#include "lists/work_lists.h"
#include "records/deadline_alert.h"
#include "records/ipra_marks.h"
#include "records/ipra_states.h"
#include "reports/report_sql.h"

#include <QTest>
#include <memory>
#include <optional>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::TestDatabase;

namespace {

// Holds the program's state and deadline rules to the same answers as the database's functions and
// views. The table kCases gives the expected flags and mark of each case; endOf, sqlDate and
// sqlState turn a case into arguments for the C++ rules and into SQL literals, so both sides get
// the same input. The first tests ask the rules directly, the later ones store IPRAs and read them
// back through views, work lists, counts and a report. Today is a fixed day handed to both sides,
// so the deadlines do not move with the calendar.
const Day kToday = dayOfDate(QDate(2026, 3, 10));

// An end date of a case: none (NULL), the "no date" day, the endless day, or days from today.
enum class End { Null, NoDate, Endless, Days };

// Inputs first, then the answers expected. Where soon or overdue is true, the mark is EndingSoon
// or Overdue whatever the state; otherwise the mark follows the state, and no row has both flags
// true.
struct Case {
    const char* name;
    std::optional<int> state;  // 1 to 5 (closed)
    // Changes the mark only, from InWork to Undistributed in state 1; the two deadline rules do
    // not take it.
    bool distributed;
    End end;
    // Counted from kToday: 0 ends today and is not yet overdue, -1 ended yesterday and is.
    int days;  // with End::Days
    // The alert period in months, which lasts until one month more is full. With period 3, an end
    // 121 days ahead (9 July) is still inside and 122 days is outside; with period 0, 30 days is
    // inside and 31 is not. The rows without an end date use 255 as well, to show that even so
    // long a period does not make them end soon.
    int period;
    // True only in states 1 and 3 and for an unknown state. A returned IPRA (2) gets no early
    // warning, though it does become overdue.
    bool soon;
    // Possible in states 1 to 3; accepted (4) and closed (5) IPRAs are not overdue however long
    // ago they ended.
    bool overdue;
    // Empty means no mark at all, which is expected only for an unknown state with a distant end.
    std::optional<IpraMark> mark;
};

using M = IpraMark;

// 121 days are 3.98 months, 122 days 4.008.
const Case kCases[] = {
    {"in work, far ahead", 1, true, End::Days, 400, 3, false, false, M::InWork},
    {"in work, 60 days ahead", 1, true, End::Days, 60, 3, true, false, M::EndingSoon},
    {"in work, last day of the period", 1, true, End::Days, 121, 3, true, false, M::EndingSoon},
    {"in work, first day past it", 1, true, End::Days, 122, 3, false, false, M::InWork},
    {"in work, ends today", 1, true, End::Days, 0, 0, true, false, M::EndingSoon},
    {"period 0, 30 days", 1, true, End::Days, 30, 0, true, false, M::EndingSoon},
    {"period 0, 31 days", 1, true, End::Days, 31, 0, false, false, M::InWork},
    {"in work, ended yesterday", 1, true, End::Days, -1, 3, false, true, M::Overdue},
    {"in work, ended long ago", 1, true, End::Days, -900, 3, false, true, M::Overdue},
    {"returned, near", 2, true, End::Days, 10, 3, false, false, M::Returned},
    {"returned, ended", 2, true, End::Days, -10, 3, false, true, M::Overdue},
    {"in review, near", 3, true, End::Days, 10, 3, true, false, M::EndingSoon},
    {"in review, ended", 3, true, End::Days, -200, 3, false, true, M::Overdue},
    {"accepted, near", 4, true, End::Days, 10, 3, false, false, M::Accepted},
    {"accepted, ended", 4, true, End::Days, -10, 3, false, false, M::Accepted},
    {"in work, no end date", 1, true, End::NoDate, 0, 255, false, false, M::InWork},
    {"in work, endless", 1, true, End::Endless, 0, 255, false, false, M::InWork},
    {"in work, NULL end", 1, true, End::Null, 0, 255, false, false, M::InWork},
    {"returned, no end date", 2, true, End::NoDate, 0, 255, false, false, M::Returned},
    {"undistributed", 1, false, End::Days, 400, 3, false, false, M::Undistributed},
    {"undistributed, no end date", 1, false, End::NoDate, 0, 3, false, false, M::Undistributed},
    {"undistributed, near", 1, false, End::Days, 5, 3, true, false, M::EndingSoon},
    {"undistributed, ended", 1, false, End::Days, -5, 3, false, true, M::Overdue},
    {"closed, far ahead", 5, true, End::Days, 400, 3, false, false, M::Closed},
    {"closed, near", 5, true, End::Days, 10, 3, false, false, M::Closed},
    {"closed, ended", 5, true, End::Days, -10, 3, false, false, M::Closed},
    {"closed, no end date", 5, true, End::NoDate, 0, 3, false, false, M::Closed},
    {"closed, undistributed", 5, false, End::Days, -5, 3, false, false, M::Closed},
    {"unknown state, near", std::nullopt, true, End::Days, 5, 3, true, false, M::EndingSoon},
    {"unknown state, far", std::nullopt, true, End::Days, 400, 3, false, false, std::nullopt},
};

// Gives the three ways of having no end date their separate values, so the rules must recognise
// each of them.
std::optional<Day> endOf(const Case& c) {
    switch (c.end) {
        case End::Null:
            return std::nullopt;
        case End::NoDate:
            // A real Day value, not an empty one: code that only tests for presence would take it
            // for a date.
            return kNoDate;
        case End::Endless:
            return kEndless;
        case End::Days:
            return kToday + c.days;
    }
    // Each enumerator has returned by now; this covers a value outside the enum.
    return std::nullopt;
}

// The cast gives the NULL a type, so the server sees a date argument in both cases when it picks
// the function.
QString sqlDate(std::optional<Day> d) {
    return d ? u"date '%1'"_qs.arg(dateOfDay(*d).toString(Qt::ISODate)) : u"NULL::date"_qs;
}

QString sqlState(std::optional<int> s) {
    return s ? QString::number(*s) : u"NULL::integer"_qs;
}

}  // namespace

class TestIpraMarks : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is also destroyed before it.
    std::unique_ptr<Tdm> dm_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void cleanupTestCase() {
        // Dropped first, since it works on the database released next.
        dm_.reset();
        db_.reset();
    }

    // Passes the index and not the Case, which would have to be registered as a Qt meta type to be
    // a test column.
    void cases_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCases)); ++i)
            QTest::newRow(kCases[i].name) << i;
    }
    // The program's rules and the server's functions give each case its answer.
    void cases() {
        QFETCH(int, index);
        const Case& c = kCases[index];
        const std::optional<Day> end = endOf(c);
        QCOMPARE(EndingSoon(c.state, end, kToday, c.period), c.soon);
        QCOMPARE(Overdue(c.state, end, kToday), c.overdue);
        QCOMPARE(IpraRowMark(c.state, c.distributed, end, kToday, c.period), c.mark);
        // NULL, the "no date" day and the endless day must all count as no end date.
        QCOMPARE(IsNoEndDate(end), c.end != End::Days);
        const QString today = sqlDate(kToday);
        // Reads three answers as one text, for example "f,t,f" for the case that ended yesterday.
        // Without coalesce a NULL answer would be dropped by concat_ws and the text would have
        // fewer parts; a NULL from the two deadline functions is taken as false.
        const QString row =
            db_->scalar(
                   u"select concat_ws(',', coalesce(korvel_ending_soon(%1, %2, %3, %4), false), "
                   "coalesce(korvel_overdue(%1, %2, %3), false), korvel_no_end(%2))"_qs
                       .arg(sqlState(c.state), sqlDate(end), today)
                       .arg(c.period))
                .toString();
        const auto yes = [](bool b) { return b ? u"t"_qs : u"f"_qs; };
        QCOMPARE(row,
                 QStringList({yes(c.soon), yes(c.overdue), yes(c.end != End::Days)}).join(u','));
    }

    // The last day of the alert period, both ways of working it out.
    void alertEnd() {
        // Takes in 0, where the period still has days, and goes up to 255, so month arithmetic
        // across many years is compared too.
        for (int period : {0, 1, 2, 3, 12, 100, 255}) {
            const Day last = AlertPeriodDays(kToday, period).last;
            QCOMPARE(
                db_->scalar(u"select korvel_alert_end(%1, %2)"_qs.arg(sqlDate(kToday)).arg(period))
                    .toDate(),
                dateOfDay(last));
        }
    }

    // The state from the events by state and whether the IPRA is closed, as the view, the
    // counts' kept row and the function have it.
    void stateOfEvents_data() {
        // The list holds the state of each event to be stored, 0 to 3. Each list is run open and
        // closed, twelve rows in all, and the suffix keeps their names distinct.
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<bool>("closed");
        for (bool closed : {false, true}) {
            const char* c = closed ? ", closed" : "";
            QTest::addRow("none%s", c) << QList<int>{} << closed;
            QTest::addRow("recording%s", c) << QList<int>{0} << closed;
            QTest::addRow("one returned%s", c) << QList<int>{3, 1, 2} << closed;
            QTest::addRow("one sent%s", c) << QList<int>{3, 2, 0} << closed;
            QTest::addRow("all accepted%s", c) << QList<int>{3, 3} << closed;
            QTest::addRow("accepted and recording%s", c) << QList<int>{3, 0} << closed;
        }
    }
    void stateOfEvents() {
        QFETCH(QList<int>, events);
        QFETCH(bool, closed);
        CaseRows rows(*db_);
        const int id = rows.plainCase();
        // Indexed by event state, so a state outside 0 to 3 must not appear in the data. The count
        // n[0] is not passed on: for {3, 2, 0} the total is 3 with one sent and one accepted,
        // which leaves one still recording.
        int n[4] = {};
        for (int s : events) {
            rows.event(id, 2, 1, s);
            ++n[s];
        }
        // A row in k_ipra_close is all that makes an IPRA closed; its events are not touched.
        if (closed)
            db_->exec(
                u"insert into k_ipra_close (prgid, reason_id, dt) values (%1, 1, "
                "current_date)"_qs.arg(id));
        const int mine = IpraStateOf(closed, int(events.size()), n[1], n[2], n[3]);
        // The closed state must come out exactly when the closure exists, whatever the events are.
        QCOMPARE(mine == kClosedState, closed);
        QCOMPARE(db_->scalar(u"select state from kv_ipra_mo where id = %1"_qs.arg(id)).toInt(),
                 mine);
        // The kept rows are worked out by their own SQL, so they could drift from the view and are
        // asked separately.
        QCOMPARE(
            db_->scalar(
                   u"select state from (%1) kept where id = %2"_qs.arg(keptIpraRowsSql()).arg(id))
                .toInt(),
            mine);
        QCOMPARE(db_->scalar(u"select korvel_ipra_state(%1, %2, %3, %4, %5)"_qs.arg(events.size())
                                 .arg(n[1])
                                 .arg(n[2])
                                 .arg(n[3])
                                 .arg(closed ? u"true"_qs : u"false"_qs))
                     .toInt(),
                 mine);
        // Called without the closed flag, the function must give the state of the events alone,
        // even while the IPRA is closed.
        QCOMPARE(db_->scalar(u"select korvel_ipra_state(%1, %2, %3, %4)"_qs.arg(events.size())
                                 .arg(n[1])
                                 .arg(n[2])
                                 .arg(n[3]))
                     .toInt(),
                 IpraStateOfEvents(int(events.size()), n[1], n[2], n[3]));
        // Reopened, it has its events' state again.
        db_->exec(u"delete from k_ipra_close where prgid = %1"_qs.arg(id));
        // Deleting the closure row is enough: the state is derived again and has no stored copy in
        // the view to correct.
        QCOMPARE(db_->scalar(u"select state from kv_ipra_mo where id = %1"_qs.arg(id)).toInt(),
                 IpraStateOfEvents(int(events.size()), n[1], n[2], n[3]));
    }

    // Every mark has its words and colour, the closed state among them.
    void closedStateHasItsMark() {
        QCOMPARE(markOfIpraState(kClosedState), std::optional(IpraMark::Closed));
        QCOMPARE(IpraStateName(kClosedState), u"Закрыта"_qs);
        QVERIFY(IpraStateRgb(kClosedState).has_value());
        // A closed row must not be mistaken for another by its colour, so every other mark is
        // compared with it.
        for (const IpraMarkInfo& m : ipraMarks())
            if (m.mark != IpraMark::Closed)
                QVERIFY(!(m.colour == ipraMarkInfo(IpraMark::Closed).colour));
        // Number 4 is a state of an IPRA, not of an event: event states end at 3, one below the
        // matching IPRA state.
        QVERIFY(!EventStateRgb(4).has_value());
    }

    // Every case stored as an IPRA: the work lists «Срок истекает» and «Просрочено» hold
    // exactly the IPRAs that the colour marks so, and their counts say as many.
    void workListsAgreeWithTheColour() {
        // The tests before this one leave their IPRAs behind, and the counts and the report below
        // cover all that is stored, so the tables are emptied first.
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_ipra_close; "
            "delete from prg"_qs);
        const int org =
            db_->scalar(u"insert into rhb_exc (name) values ('Больница') returning id"_qs).toInt();
        CaseRows rows(*db_);
        // Must equal the period of enough table rows, since the others are skipped: 21 cases
        // remain, 4 of them ending soon and 5 overdue.
        const int period = 3;
        int soon = 0;
        int overdue = 0;
        std::vector<std::pair<int, const Case*>> stored;
        for (const Case& c : kCases) {
            if (!c.state || c.period != period)
                continue;  // kv_ipra_mo always has a state; the counts take one period
            const int id = rows.plainCase();
            // The organisation id stands for a distributed IPRA and NULL for an undistributed one.
            db_->exec(u"update k_ipra_mo set enddt = %1, resp_mo_id = %2 where prgid = %3"_qs
                          .arg(sqlDate(endOf(c)))
                          .arg(c.distributed ? QString::number(org) : u"NULL"_qs)
                          .arg(id));
            rows.group(id, 2, u"2020-01-01"_qs, u"2030-12-31"_qs);
            // State 1 takes neither branch, because an IPRA without events is already in it.
            if (*c.state == kClosedState) {
                rows.event(id, 2, 1, 0);  // closed with an event still being recorded
                db_->exec(
                    u"insert into k_ipra_close (prgid, reason_id, dt) values (%1, 1, "
                    "current_date)"_qs.arg(id));
            } else if (*c.state > 1) {
                rows.event(id, 2, 1, *c.state - 1);  // event state n - 1 gives IPRA state n
            }
            // Points into the constant table, so the pointer stays valid for the whole test.
            stored.emplace_back(id, &c);
            soon += c.soon;
            overdue += c.overdue;
        }
        // Without one case of each kind the comparisons below could pass on empty lists.
        QVERIFY(soon > 0 && overdue > 0);
        // One query object serves all the checks; it is closed after each reading, before its SQL
        // is replaced.
        Query q(dm_->conPg, u"adoqTestMarks"_qs, QString());
        for (const auto& [id, c] : stored) {
            for (WorkList list : {WorkList::Expiring, WorkList::Overdue}) {
                const SqlCondition where = workListCondition(list, kToday, period);
                // The condition brings its own parameters, so the SQL has to be set before bind()
                // gives them values. The id narrows it to one IPRA, and the count is then 0 or 1.
                q.setSql(u"select count(*) as n from kv_ipra_mo where id = "_qs +
                         QString::number(id) + u" and "_qs + where.sql);
                where.bind(q);
                q.open();
                const bool listed = q[u"n"_qs].asInteger() == 1;
                q.close();
                const bool marked = list == WorkList::Expiring ? c->soon : c->overdue;
                QVERIFY2(listed == marked, c->name);
                // The mark is worked out from the case, not from the stored row. It is checked
                // only for a listed IPRA, as the check before has already settled which ones must
                // be listed.
                const std::optional<IpraMark> mark =
                    IpraRowMark(c->state, c->distributed, endOf(*c), kToday, period);
                QVERIFY2(!listed || mark == (list == WorkList::Expiring ? IpraMark::EndingSoon
                                                                        : IpraMark::Overdue),
                         c->name);
            }
        }
        // A closed IPRA is in no work list at all.
        int closed = 0;
        for (const auto& [id, c] : stored) {
            if (c->state != kClosedState)
                continue;
            ++closed;
            // Goes through every list, not just the two for deadlines. The failure message names
            // both the list and the case.
            for (const WorkListInfo& w : workLists()) {
                const SqlCondition where = workListCondition(w.list, kToday, period);
                q.setSql(u"select count(*) as n from kv_ipra_mo where id = "_qs +
                         QString::number(id) + u" and "_qs + where.sql);
                where.bind(q);
                q.open();
                QVERIFY2(q[u"n"_qs].asInteger() == 0,
                         qPrintable(w.caption + u": "_qs + QString::fromUtf8(c->name)));
                q.close();
            }
        }
        // Five closed cases are stored; with none the loop would have checked nothing.
        QVERIFY(closed > 0);
        // The counts come from their own query over all IPRAs and must match the sums taken from
        // the table, 4 and 5.
        const WorkListCounts counts = readWorkListCounts(q, {}, kToday, period);
        QCOMPARE(counts.of(WorkList::Expiring), soon);
        QCOMPARE(counts.of(WorkList::Overdue), overdue);
        // The summary report's overdue IPRAs (every organisation, every group) are the same.
        Query summary(dm_->conPg, u"adoqTestSummary"_qs, SummarySql(PeriodBasis::Issued));
        // Bounds a century apart, so the reporting period is not what decides which of these IPRAs
        // are counted.
        summary.setDay(u"from"_qs, dayOfDate(QDate(2000, 1, 1)));
        summary.setDay(u"to"_qs, dayOfDate(QDate(2100, 1, 1)));
        summary.setInteger(u"org"_qs, 0);
        summary.setInteger(u"grp"_qs, 0);
        summary.setDay(u"today"_qs, kToday);
        summary.open();
        // Starts at a count no report can give, so a missing grand total fails the comparison
        // instead of passing for zero.
        int total = -1;
        // The report also returns rows for single organisations or groups; only the row flagged as
        // total for both is taken, as adding them up would count an IPRA more than once.
        for (summary.first(); !summary.eof(); summary.next())
            if (summary[u"all_orgs"_qs].asInteger() == 1 &&
                summary[u"all_groups"_qs].asInteger() == 1)
                total = summary[u"overdue"_qs].asInteger();
        summary.close();
        QCOMPARE(total, overdue);
    }
};

QTEST_GUILESS_MAIN(TestIpraMarks)
#include "test_ipra_marks.moc"
