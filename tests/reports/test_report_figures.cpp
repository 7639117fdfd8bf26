// Every figure of every report on a fixture with each case, against a count written
// directly in SQL; and what a level 0 login may see.
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "records/org.h"
#include "reports/ipra_lookup.h"
#include "reports/report_builder.h"
#include "reports/report_fixture.h"

#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// These must match rhb_exc.name to the letter, because orgCondition() finds the organisation by
// name. In the tests below the hospital is organisation 2 and the polyclinic 3.
const QString kGb1 = u"ОГБУЗ «Городская больница № 1»"_qs;
const QString kGp2 = u"ОГБУЗ «Городская поликлиника № 2»"_qs;

// Turns a caption printed in a report back into the group code that the direct SQL needs. Other
// captions, such as "Все группы", give 0, which directSummary() takes to mean all groups.
int groupCode(const QString& caption) {
    static const QList<std::pair<QString, int>> codes = {{u"Медицинская реабилитация"_qs, 2},
                                                         {u"Реконструктивная хирургия"_qs, 3},
                                                         {u"Протезирование, ортезирование"_qs, 4},
                                                         {u"Санаторно-курортное лечение"_qs, 99}};
    for (const auto& [name, code] : codes)
        if (name == caption)
            return code;
    return 0;
}

}  // namespace

class TestReportFigures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ so that it is destroyed first: it holds a connection to that database.
    std::unique_ptr<Tdm> dm_;

    // 0 for the organisation or the group means no restriction.
    ReportRequest request(ReportKind kind, int org = 0, int group = 0) const {
        ReportRequest r;
        r.kind = kind;
        r.from = kFixtureFrom();
        r.to = kFixtureTo();
        r.orgId = org;
        r.group = group;
        return r;
    }
    // The alert period is fixed at 3 months, the value alertPeriodDaysFollowTheMonthsRule()
    // expects to find in the database.
    Report build(const ReportRequest& r) {
        return BuildReport(dm_->conPg, r, ReportContext{Today(), 3, u"Тест"_qs});
    }
    int count(const QString& sql) { return db_->scalar(sql).toInt(); }

    // Conditions on p (prg), m (k_ipra_mo) for an organisation row of the summary: a name,
    // "Не распределены" or "Итого".
    QString orgCondition(const QString& org) {
        if (org == u"Итого")
            return u"true"_qs;
        // With the left join used below, m is null also for an IPRA that has no k_ipra_mo row, so
        // this condition covers both that case and a row without an organisation.
        if (org == u"Не распределены")
            return u"m.resp_mo_id is null"_qs;
        return u"m.resp_mo_id = (select id from rhb_exc where name = '%1')"_qs.arg(org);
    }

    // The summary's six figures counted one by one, the plain way.
    QList<int> directSummary(const QString& org, int group) {
        // The left join keeps IPRAs without a k_ipra_mo row, which the undistributed rows and the
        // totals need. The dates are written out and must stay equal to kFixtureFrom() and
        // kFixtureTo().
        const QString ipra =
            u"from prg p left join k_ipra_mo m on m.prgid = p.id where p.prgdt between "
            "'2026-01-01' and '2026-12-31' and "_qs +
            orgCondition(org);
        // An exists test and not a join, so an IPRA with several matching rows is still counted
        // once.
        const QString inGroup =
            group
                ? u"exists (select 1 from k_ipra_evnt g where g.prgid = p.id and g.typeid = %1)"_qs
                      .arg(group)
                : u"exists (select 1 from k_ipra_evnt g where g.prgid = p.id)"_qs;
        // Refers to the alias p, so it works only inside a query that has prg under that name. For
        // all groups it takes just the events whose type is among the groups prescribed in the
        // same IPRA.
        const QString evGroup = group ? u"e.typeid = %1"_qs.arg(group)
                                      : u"e.typeid in (select typeid from k_ipra_evnt g where "
                                        "g.prgid = p.id)"_qs;
        // A group is overdue when the end has passed and its events are not all accepted.
        const QString overdueGroup =
            u"exists (select 1 from k_ipra_evnt g where g.prgid = p.id %1 and not (exists "
            "(select 1 from k_evdt e where e.prgid = p.id and e.typeid = g.typeid) and not "
            "exists (select 1 from k_evdt e where e.prgid = p.id and e.typeid = g.typeid and "
            "e.state <> 3)))"_qs.arg(group ? u"and g.typeid = %1"_qs.arg(group) : QString());
        // Counts events, not IPRAs, so one IPRA can add several. The query starts from k_evdt and
        // has its own joins, so only the conditions are taken from ipra, from the period onwards.
        // The state fills %1 first; the other two texts then go into %2 and %3 in one step.
        auto events = [&](int state) {
            return count(
                u"select count(*) from k_evdt e join prg p on p.id = e.prgid left join "
                "k_ipra_mo m on m.prgid = p.id where e.state = %1 and %2 and %3"_qs.arg(state)
                    .arg(evGroup, ipra.mid(ipra.indexOf(u"p.prgdt"_qs))));
        };
        // In the order of the report's columns: IPRAs, those with events, then events sent (state
        // 2), returned (1) and accepted (3), then overdue IPRAs. A prescribed group with no events
        // counts as overdue too, since being accepted takes at least one event. The date
        // 0001-01-01 means no end and has to be left out by name, as it lies before today.
        return {
            count(u"select count(*) "_qs + ipra + u" and "_qs + inGroup),
            count(u"select count(*) "_qs + ipra + u" and "_qs + inGroup +
                  u" and exists (select 1 from k_evdt e where e.prgid = p.id and "_qs + evGroup +
                  u")"_qs),
            events(2),
            events(1),
            events(3),
            count(u"select count(*) "_qs + ipra +
                  u" and m.enddt < current_date and m.enddt <> '0001-01-01' and "_qs +
                  overdueGroup),
        };
    }

    // The summary's bureau figures the plain way: ready (the outcome and every prescribed
    // group's result accepted) and not sent since its last change; sent and unchanged; due
    // 30 days before a real end and never sent; a closed IPRA is never late, and to send only
    // when its report is whole (a refusal).
    QList<int> directBureau(const QString& org, int group) {
        const QString ipra =
            u"select count(*) from prg p left join k_ipra_mo m on m.prgid = p.id where p.prgdt "
            "between '2026-01-01' and '2026-12-31' and "_qs +
            orgCondition(org) +
            (group ? u" and exists (select 1 from k_ipra_evnt g where g.prgid = p.id and "
                     "g.typeid = %1)"_qs.arg(group)
                   : u" and exists (select 1 from k_ipra_evnt g where g.prgid = p.id)"_qs);
        const QString closed = u"exists (select 1 from k_ipra_close c where c.prgid = p.id)"_qs;
        const QString sentNow =
            u"exists (select 1 from k_bureau_sent s where s.prgid = p.id and "
            "s.sent_version = s.version)"_qs;
        return {
            count(ipra +
                  u" and exists (select 1 from k_outcome o where o.prgid = p.id and o.state = 3) "
                  "and not exists (select 1 from k_ipra_evnt g where g.prgid = p.id and g.need "
                  "and not exists (select 1 from k_group_result r where r.prgid = p.id and "
                  "r.typeid = g.typeid and r.state = 3)) and not "_qs +
                  sentNow),
            count(ipra + u" and "_qs + sentNow),
            count(ipra +
                  u" and m.enddt <> '0001-01-01' and m.enddt - 30 < current_date and not exists "
                  "(select 1 from k_bureau_sent s where s.prgid = p.id and s.sent_version is not "
                  "null) and not "_qs +
                  closed),
        };
    }

  private slots:
    // The order matters: dm_ takes its connection settings from db_, and the fixture is loaded
    // before any report is built.
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        LoadReportFixture(*db_);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    // The reverse of the setup, so that the connection is gone before its database.
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void summaryRowsAreEveryOrganisationAndGroupWithTotals() {
        const Report r = build(request(ReportKind::Summary));
        QStringList got;
        for (size_t i = 0; i < r.rows.size(); ++i)
            got.append(r.rows[i].at(0).toString() + u" / "_qs + r.rows[i].at(1).toString() +
                       (r.isTotal(i) ? u" *"_qs : QString()));
        const QStringList expected = {
            kGb1 + u" / Медицинская реабилитация"_qs,
            kGb1 + u" / Реконструктивная хирургия"_qs,
            kGb1 + u" / Протезирование, ортезирование"_qs,
            kGb1 + u" / Санаторно-курортное лечение"_qs,
            kGb1 + u" / Все группы *"_qs,
            kGp2 + u" / Медицинская реабилитация"_qs,
            kGp2 + u" / Все группы *"_qs,
            u"Не распределены / Медицинская реабилитация"_qs,
            u"Не распределены / Все группы *"_qs,
            u"Итого / Медицинская реабилитация *"_qs,
            u"Итого / Реконструктивная хирургия *"_qs,
            u"Итого / Протезирование, ортезирование *"_qs,
            u"Итого / Санаторно-курортное лечение *"_qs,
            u"Итого / Все группы *"_qs,
        };
        QCOMPARE(got, expected);
        // One row checked by hand as well: IPRAs 1, 2, 3, 8 of the hospital prescribe
        // medical rehabilitation; 2, 3 and 8 have events; 2 returned, 3 accepted
        // (R-2, R-3 twice), none sent; R-2 is overdue.
        QCOMPARE(r.rows[0].mid(2), (QList<QVariant>{4, 3, 0, 2, 3, 1, 0, 0, 1}));
    }

    void everySummaryFigureEqualsADirectCount() {
        for (int group : {0, 2, 3}) {
            const Report r = build(request(ReportKind::Summary, 0, group));
            // Without this an empty report would pass, since the loop below would check nothing.
            QVERIFY(!r.rows.empty());
            for (const QList<QVariant>& row : r.rows) {
                const QString org = row.at(0).toString();
                const int code = groupCode(row.at(1).toString());
                if (group != 0)
                    QVERIFY2(
                        code == group,
                        qPrintable(org + u" / "_qs +
                                   row.at(1).toString()));  // no "all groups" rows for one group
                QList<int> figures;
                // Columns 0 and 1 are captions; 2 to 7 are the six figures in the order
                // directSummary() returns them.
                for (int c = 2; c < 8; ++c)
                    figures.append(row.at(c).toInt());
                QCOMPARE(figures, directSummary(org, code));
            }
        }
    }

    void summaryOfOneOrganisation() {
        const Report r = build(request(ReportKind::Summary, 3));
        QCOMPARE(r.rows.size(), size_t(4));  // its group, its total, the two totals
        QCOMPARE(r.rows[0].at(0).toString(), kGp2);
        QCOMPARE(r.rows[0].mid(2), (QList<QVariant>{1, 1, 0, 0, 1, 0, 0, 0, 1}));
        QVERIFY(r.preamble.contains(u"Ответственная организация: "_qs + kGp2));
    }

    void overdueListHoldsOverdueAndDueSoonGroups() {
        const Report r = build(request(ReportKind::Overdue));
        QStringList got;
        for (const QList<QVariant>& row : r.rows)
            got.append(QStringList{row.at(2).toString(), row.at(5).toString(), row.at(6).toString(),
                                   row.at(7).toString()}
                           .join(u" | "_qs));
        // R-5's only group is accepted, R-8 has a returned event (no alert), R-1 ends in over
        // a year, R-4 has no end, R-7 was issued before the period.
        QCOMPARE(got,
                 (QStringList{
                     u"R-2 | Медицинская реабилитация | Есть возвращённые | просрочено"_qs,
                     u"R-2 | Протезирование, ортезирование | Есть возвращённые | просрочено"_qs,
                     u"R-6 | Медицинская реабилитация | В работе | истекает"_qs,
                     u"R-3 | Санаторно-курортное лечение | На проверке | истекает"_qs,
                 }));
        const QList<QVariant>& first = r.rows.front();
        QCOMPARE(first.at(0).toString(), u"Белова Галина Дмитриевна"_qs);
        QCOMPARE(first.at(1).toString(), u"222-222-222 22"_qs);
        // The end date the fixture stored (20 days before the day it was loaded, which need
        // not be today's date when the run goes past midnight).
        QCOMPARE(first.at(3).toDate(),
                 db_->scalar(u"select enddt from k_ipra_mo where prgid = 2"_qs).toDate());
        QCOMPARE(first.at(4).toString(), kGb1);
        QCOMPARE(r.columns.at(3).kind, ColumnKind::Date);
        // The list and the summary agree on what is overdue.
        const Report s = build(request(ReportKind::Summary));
        int overdueRows = 0;
        for (const QList<QVariant>& row : r.rows)
            overdueRows += row.at(7).toString() == u"просрочено";
        int summaryOverdue = 0;
        for (size_t i = 0; i < s.rows.size(); ++i)
            if (!s.isTotal(i))
                summaryOverdue += s.rows[i].at(7).toInt();
        QCOMPARE(summaryOverdue, overdueRows);
    }

    void dueSoonFollowsTheAlertPeriod() {
        // With no alert period nothing ahead is due soon: R-6 ends in 10 days, which is 0
        // whole months, so it stays; R-3 (30 days) stays too; with 0 months both fall under
        // 30.4375 days. At an alert period of 0 months are still listed, R-8 and
        // R-1 never.
        ReportRequest q = request(ReportKind::Overdue);
        const Report zero = BuildReport(dm_->conPg, q, ReportContext{Today(), 0, QString()});
        QCOMPARE(zero.rows.size(), size_t(4));
        // Moving today 40 days back: R-3 then ends in 70 days (2 months) and needs a period of
        // at least 2.
        const Day earlier = Today() - 40;
        // Only the day given to the report moves; the stored dates stay. 70 / 30.4375 is about
        // 2.3, which is 2 whole months: beyond a period of 1, but within a period of 2.
        QStringList atOne, atTwo;
        for (const QList<QVariant>& row :
             BuildReport(dm_->conPg, q, ReportContext{earlier, 1, QString()}).rows)
            atOne.append(row.at(2).toString());
        for (const QList<QVariant>& row :
             BuildReport(dm_->conPg, q, ReportContext{earlier, 2, QString()}).rows)
            atTwo.append(row.at(2).toString());
        QVERIFY(!atOne.contains(u"R-3"_qs));
        QVERIFY(atTwo.contains(u"R-3"_qs));
    }

    // Rebuilds the condition of each row from its two captions and counts the events directly, so
    // the totals go through the same check as the single results.
    void resultsCountEveryEventOfThePeriod() {
        const Report r = build(request(ReportKind::Results));
        int checked = 0;
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const QList<QVariant>& row = r.rows[i];
            const int code = groupCode(row.at(0).toString());
            const QString result = row.at(1).toString();
            // A resid of 0 or less joins no directory entry, and the left join keeps such events,
            // so that their typed text can stand in for the name.
            QString where =
                u"from k_evdt e join prg p on p.id = e.prgid left join rhb_res x on x.id = "
                "e.resid and e.resid > 0 where p.prgdt between '2026-01-01' and '2026-12-31'"_qs;
            // A total over all groups has code 0 and gets no group condition.
            if (code)
                where += u" and e.typeid = %1"_qs.arg(code);
            // The result shown is the directory name, else the typed text, else "Не указан";
            // nullif turns a blank text into null so that coalesce moves on to the last. The
            // caption becomes an SQL literal, so its apostrophes are doubled.
            if (result != u"Все результаты") {
                where += u" and coalesce(x.name, nullif(btrim(e.resdesc), ''), 'Не указан') = ?"_qs;
                where.replace(u"?"_qs,
                              u"'"_qs + QString(result).replace(u"'"_qs, u"''"_qs) + u"'"_qs);
            }
            QList<int> direct;
            // One count for each of columns 2 to 6: all events, then accepted, sent, returned and
            // those still being entered.
            for (const QString& state : {u"true"_qs, u"e.state = 3"_qs, u"e.state = 2"_qs,
                                         u"e.state = 1"_qs, u"e.state = 0"_qs})
                direct.append(count(u"select count(*) "_qs + where + u" and "_qs + state));
            QList<int> got;
            for (int c = 2; c < 7; ++c)
                got.append(row.at(c).toInt());
            QCOMPARE(got, direct);
            ++checked;
        }
        QCOMPARE(r.rows.back().at(0).toString(), u"Итого"_qs);
        QCOMPARE(r.rows.back().at(2).toInt(), 9);  // every event but R-7's
        QStringList results;
        for (const QList<QVariant>& row : r.rows)
            results.append(row.at(1).toString());
        QVERIFY(results.contains(u"Перенесено на 2027 год"_qs));  // typed results by their text
        QVERIFY(results.contains(u"Не указан"_qs));
        // Shows that the loop really went through the rows; a nearly empty report would otherwise
        // pass the comparisons.
        QVERIFY(checked > 8);
    }

    // Changes the stored end date of IPRA 4 for the length of one report. "returning 1" gives
    // scalar() a value to read from an update.
    void sheetNamesAMissingEndDate() {
        // A document without an end date is stored with day 0, which is no date at all.
        db_->scalar(
            u"update k_ipra_mo set enddt = DATE '1899-12-30' where prgid = 4 "
            "returning 1"_qs);
        ReportRequest q;
        q.kind = ReportKind::Sheet;
        q.prgId = 4;
        const Report r = build(q);
        // Put back before the comparison, because a failing QCOMPARE leaves the method at once and
        // sheetListsEachGroupWithItsEvents() expects this IPRA to have no end.
        db_->scalar(
            u"update k_ipra_mo set enddt = DATE '0001-01-01' where prgid = 4 "
            "returning 1"_qs);
        QCOMPARE(r.preamble.at(2), u"Срок окончания: не указан"_qs);
    }

    void sheetListsEachGroupWithItsEvents() {
        ReportRequest q;
        q.kind = ReportKind::Sheet;
        // The blanks around the number are part of the test: the lookup must ignore them. The 0
        // searches in all organisations.
        q.prgId = FindIpraByNumber(dm_->conPg, u" R-4 "_qs, 0);
        QCOMPARE(q.prgId, 4);
        const Report r = build(q);
        QCOMPARE(r.preamble.at(0),
                 u"Получатель: Григорьева Зоя Ильинична, дата рождения 08.08.1980, СНИЛС "
                 "444-444-444 44"_qs);
        QCOMPARE(r.preamble.at(2), u"Срок окончания: бессрочно"_qs);
        QCOMPARE(r.rows.size(), size_t(2));
        // Group, period, event, organisation, result, date and state. An event without a date
        // yields an empty QVariant, not an invalid QDate, and the comparison would tell the two
        // apart.
        QCOMPARE(r.rows[0],
                 (QList<QVariant>{u"Реконструктивная хирургия"_qs, u"Бессрочно"_qs,
                                  u"Эндопротезирование тазобедренного сустава"_qs, kGb1,
                                  u"Перенесено на 2027 год"_qs, QVariant(), u"Отправлено"_qs}));
        QCOMPARE(r.rows[1].at(2).toString(), u"Консультация хирурга"_qs);
        QCOMPARE(r.rows[1].at(6).toString(), u"Вводится"_qs);

        q.prgId = 3;
        const Report three = build(q);
        // Both events of the rehabilitation group come first, each on its own row, and the
        // sanatorium group follows as the third.
        QCOMPARE(three.rows.size(), size_t(3));
        QCOMPARE(three.rows[0].at(1).toString(), u"15.03.2026 – 15.01.2027"_qs);
        QCOMPARE(three.rows[0].at(2).toString(), u"Занятия в бассейне"_qs);
        QCOMPARE(three.rows[0].at(3).toString(), u"Бассейн «Волна»"_qs);
        QCOMPARE(three.rows[0].at(4).toString(), u"Частично"_qs);
        QCOMPARE(three.rows[0].at(5).toDate(), QDate(2026, 4, 10));
        QCOMPARE(three.rows[2].at(0).toString(), u"Санаторно-курортное лечение"_qs);

        q.prgId = 1;  // groups without events
        const Report one = build(q);
        // A group without events still takes one row, so the sheet shows all that was prescribed
        // and not only what was begun.
        QCOMPARE(one.rows.size(), size_t(2));
        QCOMPARE(one.rows[0].at(6).toString(), u"Мероприятий нет"_qs);
    }

    void levelZeroSeesOnlyItsOwnOrganisation() {
        TOrg mo;
        mo.id = 2;
        mo.lvl = 0;
        ReportRequest q = RestrictedToViewer(request(ReportKind::Summary), mo);
        // The request named no organisation; the restriction fills in the viewer's own.
        QCOMPARE(q.orgId, 2);
        const Report r = build(q);
        for (size_t i = 0; i < r.rows.size(); ++i)
            QVERIFY(r.rows[i].at(0).toString() == kGb1 || r.rows[i].at(0).toString() == u"Итого");
        // The grand total is narrowed too: 5 of the 7 IPRAs, without R-5 of the polyclinic and the
        // undistributed R-6.
        QCOMPARE(r.rows.back().at(2).toInt(), 5);

        const Report list = build(RestrictedToViewer(request(ReportKind::Overdue), mo));
        for (const QList<QVariant>& row : list.rows)
            QCOMPARE(row.at(4).toString(), kGb1);
        // Of the four rows in the full list, R-6 drops out as it has no organisation.
        QCOMPARE(list.rows.size(), size_t(3));

        // Naming another organisation raises an error and is not quietly changed to the viewer's
        // own, which would show figures other than those asked for.
        QVERIFY_THROWS_EXCEPTION(Error, RestrictedToViewer(request(ReportKind::Summary, 3), mo));
        // Another organisation's IPRA is not found for a level 0 login.
        QVERIFY_THROWS_EXCEPTION(Error, FindIpraByNumber(dm_->conPg, u"R-5"_qs, q.orgId));
        // Gives the id directly, past the lookup by number, so the refusal must not depend on that
        // lookup alone.
        ReportRequest sheet;
        sheet.kind = ReportKind::Sheet;
        sheet.prgId = 5;
        QVERIFY_THROWS_EXCEPTION(Error, build(RestrictedToViewer(sheet, mo)));

        // Level 3 gets no report at all, while levels 5, 8 and 10 keep the organisation they ask
        // for.
        TOrg other;
        other.lvl = 3;
        QVERIFY_THROWS_EXCEPTION(Error, RestrictedToViewer(request(ReportKind::Summary), other));
        for (int level : {5, 8, 10}) {
            other.lvl = quint8(level);
            QCOMPARE(RestrictedToViewer(request(ReportKind::Summary, 3), other).orgId, 3);
        }
    }

    // Each request starts afresh from a good one, so exactly one thing is wrong with it: a period
    // that starts a day after its end, a group code outside 2, 3, 4 and 99, or an organisation
    // that does not exist.
    void badRequestsAreRefused() {
        ReportRequest q = request(ReportKind::Summary);
        q.from = QDate(2027, 1, 1);
        QVERIFY_THROWS_EXCEPTION(Error, build(q));
        q = request(ReportKind::Summary, 0, 5);
        QVERIFY_THROWS_EXCEPTION(Error, build(q));
        q = request(ReportKind::Summary, 4242);
        QVERIFY_THROWS_EXCEPTION(Error, build(q));
    }

    // Holds two forms of one rule together: AlertPeriodDays() gives a range of days and
    // WithinAlertPeriod() judges a single day. Both ends of the range must be within the period
    // and the day beyond each end outside it, so the range is neither too wide nor too narrow.
    void alertPeriodDaysFollowTheMonthsRule() {
        // A fixed day, so that the result does not change with the date of the run.
        const Day today = dayOfDate(QDate(2026, 12, 21));
        for (int period : {0, 1, 3, 12, 255}) {
            const DayRange r = AlertPeriodDays(today, period);
            QVERIFY(WithinAlertPeriod(r.first, today, period));
            QVERIFY(WithinAlertPeriod(r.last, today, period));
            QVERIFY(!WithinAlertPeriod(r.first - 1, today, period));
            QVERIFY(!WithinAlertPeriod(r.last + 1, today, period));
        }
        QCOMPARE(ReadAlertPeriod(dm_->conPg), 3);
    }

    // The bureau's figures on IPRAs in each state: R-5 ready and late, R-3 sent, R-1 sent and
    // changed afterwards, R-2 late and sent, R-8 without its results.
    void everyBureauFigureEqualsADirectCount() {
        db_->exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, state) values "
            "(5, 2, true, null, current_date, 3), (3, 2, true, null, current_date, 3), "
            "(3, 99, false, 1, current_date, 3), (1, 2, false, 1, current_date, 3), "
            "(1, 3, false, 2, current_date, 3), (2, 2, true, null, current_date, 3), "
            "(2, 4, false, 1, current_date, 3); "
            "insert into k_outcome (prgid, recover, compens, state) values (5, 'полное', "
            "'полное', 3), (3, 'частичное', 'полное', 3), (1, 'отсутствуют', 'полное', 3), "
            "(2, 'полное', 'частичное', 3)"_qs);
        db_->exec(
            u"select korvel_mark_sent(array_agg(prgid), array_agg(version)) from "
            "k_bureau_sent where prgid in (1, 2, 3)"_qs);
        db_->exec(u"update k_outcome set note = 'уточнено' where prgid = 1"_qs);
        for (int group : {0, 2, 3}) {
            const Report r = build(request(ReportKind::Summary, 0, group));
            for (const QList<QVariant>& row : r.rows) {
                const QString org = row.at(0).toString();
                QList<int> figures;
                for (int c = 8; c < 11; ++c)
                    figures.append(row.at(c).toInt());
                QCOMPARE(figures, directBureau(org, groupCode(row.at(1).toString())));
            }
            if (group == 0) {
                // Every IPRA of the period once: to send, R-3 and R-2 sent, R-5
                // and R-6 late (R-2 was sent, R-8 is not due yet, R-4 has no end).
                QCOMPARE(r.columns.at(8).title, u"К отправке в бюро"_qs);
                QCOMPARE(r.rows.back().mid(8), (QList<QVariant>{2, 2, 2}));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestReportFigures)
#include "test_report_figures.moc"
