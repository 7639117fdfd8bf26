// «Обзор» against the real server: every number of every organisation's row equals a count
// written straight against the tables, on IPRAs that cover every case.
#include "data/dm.h"
#include "harness/ipra_rows.h"
#include "harness/test_database.h"
#include "lists/overview_counts.h"
#include "records/deadline_alert.h"

#include <QTest>
#include <algorithm>
#include <memory>

using namespace korvel;
using korvel::test::insertIpraEnding;
using korvel::test::TestDatabase;

namespace {

// Checks the overview's numbers by counting each of them a second time with separate SQL. The
// set-up replaces the seeded IPRAs with a fixed set for nobody, for one organisation twice and for
// another once. Then readOverview's rows are compared, column by column, with counts built from
// directCondition, and a last test matches the columns to the work lists. The limit of 121.75 days
// in directCondition is a literal, not computed from kAlert, so changing one does not change the
// other.
constexpr int kAlert = 3;

// The same conditions written on prg p and k_ipra_mo m, as a reader of the tables would.
QString directCondition(OverviewColumn c) {
    // The %1 takes a further condition on the same event; an empty one asks whether there is any
    // event at all.
    const QString has = u"exists (select 1 from k_evdt e where e.prgid = p.id%1)"_qs;
    // The first half keeps out an IPRA with no events, which has no unaccepted event either. "Is
    // distinct from" also catches a null state, which <> would let pass as accepted.
    const QString allAccepted = u"(%1 and not %2)"_qs.arg(
        has.arg(QString()), has.arg(u" and e.state is distinct from 3"_qs));
    switch (c) {
        case OverviewColumn::Ipras:
            return u"true"_qs;
        case OverviewColumn::NotStarted:
            return u"not "_qs + has.arg(QString());
        case OverviewColumn::InWork:
            // States {3, 0} count here: there are events, none is 1 or 2, and not all are 3.
            return has.arg(QString()) + u" and not "_qs + has.arg(u" and e.state in (1, 2)"_qs) +
                   u" and not "_qs + allAccepted;
        case OverviewColumn::AwaitingReview:
            return has.arg(u" and e.state = 2"_qs);
        case OverviewColumn::Returned:
            return has.arg(u" and e.state = 1"_qs);
        case OverviewColumn::Expiring:
            // An end date of today counts, and so does one 121 days away; 122 is past the limit.
            return u"m.enddt >= current_date and (m.enddt - current_date) < 121.75 and not "_qs +
                   allAccepted;
        case OverviewColumn::Overdue:
            // The date 0001-01-01 is left out, or it would count as long overdue.
            return u"m.enddt < current_date and m.enddt <> date '0001-01-01' and not "_qs +
                   allAccepted;
    }
    return {};
}

}  // namespace

class TestOverview : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;

    // The end is an SQL expression, not a date, so it moves with the server's current_date.
    // Organisation 0 gives an IPRA nobody is responsible for, and each state stands for one event.
    void ipra(const QString& end, int org, const QList<int>& states) {
        insertIpraEnding(*db_, end, org, states);
    }
    int direct(OverviewColumn c, const std::optional<int>& org) {
        // An equals sign never matches null, so the undistributed need their own test. With the
        // left join it also takes in a prg row that has no k_ipra_mo row.
        const QString who = org ? u"m.resp_mo_id = %1"_qs.arg(*org) : u"m.resp_mo_id is null"_qs;
        return db_
            ->scalar(
                u"select count(*) from prg p left join k_ipra_mo m on m.prgid = p.id where ("_qs +
                directCondition(c) + u") and "_qs + who)
            .toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        dm_ = std::make_unique<Tdm>(db_->settings());
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_person; "
            "delete from prg"_qs);
        // The two ids must differ, so rhb_exc needs at least two rows; otherwise the overview has
        // fewer than the three rows expected.
        const int a = db_->scalar(u"select min(id) from rhb_exc"_qs).toInt();
        const int b = db_->scalar(u"select max(id) from rhb_exc"_qs).toInt();
        // Organisation b holds fewer, so that the rows differ.
        for (int org : {0, a, a, b}) {
            // One round of these nine gives 1 not started, 3 in work, 2 awaiting review, 2
            // returned, 3 expiring and 2 overdue. The IPRA with states {1, 2} is both awaiting
            // review and returned.
            ipra(u"current_date"_qs, org, {});
            ipra(u"current_date + 45"_qs, org, {0});
            ipra(u"current_date + 121"_qs, org, {3, 0});
            ipra(u"current_date + 122"_qs, org, {1});
            ipra(u"current_date + 60"_qs, org, {3, 3});
            ipra(u"current_date - 1"_qs, org, {2});
            ipra(u"current_date - 400"_qs, org, {1, 2});
            ipra(u"current_date - 10"_qs, org, {3});
            ipra(u"date '0001-01-01'"_qs, org, {0, 3});
        }
        // An IPRA without its k_ipra_mo row counts as not distributed.
        db_->exec(
            u"insert into prg (lname, prgdt, mseid) values ('Без строки', current_date, "
            "gen_random_uuid()::text)"_qs);
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void everyNumberEqualsADirectCount() {
        const std::vector<OverviewRow> rows = readOverview(dm_->adoqTmp, Today(), kAlert);
        QCOMPARE(rows.size(), size_t(3));
        QVERIFY(!rows.front().orgId);  // the undistributed first
        QCOMPARE(rows.front().name, u"Не распределены"_qs);
        int total = 0;
        for (const OverviewRow& r : rows) {
            for (const OverviewColumnInfo& c : overviewColumns()) {
                const int expected = direct(c.column, r.orgId);
                // A zero would match even a column that was never filled, so the data must give
                // every column but NotStarted something to count.
                QVERIFY2(expected > 0 || c.column == OverviewColumn::NotStarted,
                         qPrintable(c.caption));
                QVERIFY2(r.of(c.column) == expected,
                         qPrintable(u"%1, %2: %3, not %4"_qs.arg(r.name, c.caption)
                                        .arg(r.of(c.column))
                                        .arg(expected)));
            }
            if (r.orgId)
                QCOMPARE(r.name,
                         db_->scalar(u"select name from rhb_exc where id=%1"_qs.arg(*r.orgId))
                             .toString()
                             .trimmed());
            total += r.of(OverviewColumn::Ipras);
        }
        // Each IPRA belongs to exactly one row: 10 undistributed, 18 and 9 make the 37 in prg.
        QCOMPARE(total, db_->count(u"prg"_qs));
        // Sorted first, because the test does not fix which of the two organisations comes before
        // the other.
        QList<int> held{rows[1].of(OverviewColumn::Ipras), rows[2].of(OverviewColumn::Ipras)};
        std::sort(held.begin(), held.end());
        QCOMPARE(held, (QList<int>{9, 18}));
    }

    // What a click opens is the work list that counted the number.
    void eachNumberNamesTheListItOpens() {
        for (const OverviewColumnInfo& c : overviewColumns()) {
            const bool opensAList =
                c.column != OverviewColumn::Ipras && c.column != OverviewColumn::InWork;
            QCOMPARE(c.list.has_value(), opensAList);
            if (c.list)
                for (const WorkListInfo& w : workLists())
                    if (w.list == *c.list)
                        QCOMPARE(c.caption, w.caption);
        }
    }
};

QTEST_MAIN(TestOverview)
#include "test_overview.moc"
