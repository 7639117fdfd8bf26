// The work lists and their counts against the real server: each count equals
// a count written straight against the tables, on IPRAs that cover every case.
#include "data/dm.h"
#include "harness/ipra_rows.h"
#include "harness/test_database.h"
#include "lists/ipra_list_sql.h"
#include "lists/work_lists.h"
#include "pages/distribute/distr_filters.h"
#include "records/deadline_alert.h"
#include "records/ipra_states.h"
#include "reports/bureau_read.h"
#include "reports/chart_data.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::insertIpraEnding;
using korvel::test::TestDatabase;

namespace {

constexpr int kAlert = 3;

}  // namespace

class TestWorkLists : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;

    // One IPRA whose end lies `endIn` days from today (or the given date
    // text), responsible organisation `org` (0: none), with events in the
    // given states.
    void ipra(const QString& end, int org, const QList<int>& states) {
        insertIpraEnding(*db_, end, org, states);
    }

    // An IPRA ending in 200 days with its outcome in `outcome` state, the groups 2, 3, … with
    // results in the given states, and prescribed groups without a result of the given types;
    // group 99 is always there but not prescribed.
    void readyIpra(int org, int outcome, const QList<int>& results, const QList<int>& bare) {
        ipra(daysAhead(200), org, {});
        const int id = db_->scalar(u"select max(id) from prg"_qs).toInt();
        db_->exec(
            u"insert into k_ipra_evnt (prgid, typeid, need) values (%1, 99, false)"_qs.arg(id));
        int type = 2;
        for (int state : results) {
            db_->exec(
                u"insert into k_ipra_evnt (prgid, typeid, need) values (%1, %2, true); "
                "insert into k_group_result (prgid, typeid, done, reason_id, dt, state) "
                "values (%1, %2, false, 1, current_date, %3)"_qs.arg(id)
                    .arg(type++)
                    .arg(state));
        }
        for (int t : bare)
            db_->exec(
                u"insert into k_ipra_evnt (prgid, typeid, need) values (%1, %2, true)"_qs.arg(id)
                    .arg(t));
        db_->exec(
            u"insert into k_outcome (prgid, recover, compens, state) values (%1, 'полное', "
            "'полное', %2)"_qs.arg(id)
                .arg(outcome));
    }

    static QString daysAhead(int days) { return u"current_date + %1"_qs.arg(days); }

    // The last IPRA made marked as sent at its version, as the server's own statement does.
    void markSent() {
        db_->exec(
            u"select korvel_mark_sent(array[p.id], array[s.version]) from prg p join "
            "k_bureau_sent s on s.prgid = p.id where p.id = (select max(id) from prg)"_qs);
    }

    // Closes the IPRA added last without execution.
    void close() {
        db_->exec(
            u"insert into k_ipra_close (prgid, reason_id, dt) select max(id), 1, "
            "current_date from prg"_qs);
    }

    // The counts written against the tables, not through the view.
    int direct(WorkList list, const QString& where) {
        const QString allAccepted =
            u"(exists (select 1 from k_evdt e where e.prgid = p.id) and not exists (select 1 from "
            "k_evdt e where e.prgid = p.id and e.state is distinct from 3))"_qs;
        QString c;
        switch (list) {
            case WorkList::Expiring:
                // Within three whole months ahead: fewer than 4 * 30.4375 days.
                c = u"m.enddt >= current_date and (m.enddt - current_date) < 121.75 and not "_qs +
                    allAccepted;
                break;
            case WorkList::Overdue:
                c = u"m.enddt < current_date and m.enddt <> date '0001-01-01' and not "_qs +
                    allAccepted;
                break;
            case WorkList::Returned:
                c = u"exists (select 1 from k_evdt e where e.prgid = p.id and e.state = 1)"_qs;
                break;
            case WorkList::NotStarted:
                c = u"not exists (select 1 from k_evdt e where e.prgid = p.id)"_qs;
                break;
            case WorkList::AwaitingReview:
                c = u"exists (select 1 from k_evdt e where e.prgid = p.id and e.state = 2)"_qs;
                break;
            case WorkList::ReadyForBureau:
                c = u"exists (select 1 from k_outcome o where o.prgid = p.id and o.state = 3) and "
                    "not exists (select 1 from k_ipra_evnt g where g.prgid = p.id and g.need and "
                    "coalesce((select r.state from k_group_result r where r.prgid = p.id and "
                    "r.typeid = g.typeid), 0) <> 3) and not exists (select 1 from k_bureau_sent "
                    "s where s.prgid = p.id and s.sent_version = s.version)"_qs;
                break;
            case WorkList::ReportLate:
                // Due 30 days before the end (the setting's default), and never sent.
                c = u"m.enddt <> date '0001-01-01' and m.enddt < current_date + 30 and not "
                    "exists (select 1 from k_bureau_sent s where s.prgid = p.id and "
                    "s.sent_version is not null)"_qs;
                break;
        }
        // A closed IPRA is in none but the one of the reports still owed to the bureau.
        const QString open = list == WorkList::ReadyForBureau
                                 ? QString()
                                 : u" and not exists (select 1 from k_ipra_close c where "
                                   "c.prgid = p.id)"_qs;
        return db_
            ->scalar(
                u"select count(*) from prg p left join k_ipra_mo m on m.prgid = p.id "
                "where ("_qs +
                c + u") and ("_qs + where + u")"_qs + open)
            .toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        dm_ = std::make_unique<Tdm>(db_->settings());
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_person; "
            "delete from prg"_qs);
        const int a = db_->scalar(u"select min(id) from rhb_exc"_qs).toInt();
        const int b = db_->scalar(u"select max(id) from rhb_exc"_qs).toInt();
        QVERIFY(a != b);
        for (int org : {0, a, b}) {
            ipra(daysAhead(0), org, {});             // ends today, nothing done
            ipra(daysAhead(45), org, {0});           // expiring, being recorded
            ipra(daysAhead(121), org, {3, 0});       // 3 months 29 days: still expiring
            ipra(daysAhead(122), org, {1});          // 4 months: not yet; returned
            ipra(daysAhead(60), org, {3, 3});        // all accepted: not expiring
            ipra(daysAhead(-1), org, {2});           // overdue, sent
            ipra(daysAhead(-400), org, {1, 2});      // overdue, returned and sent
            ipra(daysAhead(-10), org, {3});          // passed but all accepted
            ipra(u"date '0001-01-01'"_qs, org, {});  // without end
            ipra(u"null"_qs, org, {2, 3});           // no end date stored
        }
        // Results and outcome: ready only with the outcome and every prescribed group's
        // result accepted; a group not prescribed needs none.
        for (int org : {0, a, b}) {
            readyIpra(org, 3, {3}, {});     // ready
            readyIpra(org, 3, {3, 2}, {});  // one group's result only sent
            readyIpra(org, 2, {3}, {});     // the outcome only sent
            readyIpra(org, 3, {3}, {4});    // a group without any result
            readyIpra(org, 3, {}, {});      // a group not prescribed, none prescribed
        }
        // Closed IPRAs, which would otherwise be in nearly every list: overdue and sent, ending
        // today with nothing done, returned, ready for the bureau (refused as a whole).
        for (int org : {0, a, b}) {
            ipra(daysAhead(-5), org, {2});
            close();
            ipra(daysAhead(0), org, {});
            close();
            ipra(daysAhead(20), org, {1});
            close();
            readyIpra(org, 3, {3}, {});
            db_->exec(
                u"update k_group_result set reason_id = 3, state = 2 where prgid = (select "
                "max(id) from prg); update k_group_result set state = 3 where prgid = "
                "(select max(id) from prg)"_qs);
        }
        QCOMPARE(db_->scalar(u"select count(*) from k_ipra_close where result_id is not null"_qs)
                     .toInt(),
                 3);
        // Sent to the bureau: a sent one leaves «К отправке в бюро», and «Просрочена отправка»
        // when its day has passed; one changed after sending is to be sent again, but was not
        // late.
        for (int org : {0, a, b}) {
            readyIpra(org, 3, {3}, {});
            markSent();  // sent
            readyIpra(org, 3, {3}, {});
            markSent();
            db_->exec(
                u"update k_outcome set note = 'уточнено' where prgid = (select max(id) "
                "from prg)"_qs);  // changed after sending
            readyIpra(org, 3, {3}, {});
            db_->exec(
                u"update k_ipra_mo set enddt = current_date - 10 where prgid = (select "
                "max(id) from prg)"_qs);  // late, ready
            readyIpra(org, 3, {3}, {});
            db_->exec(
                u"update k_ipra_mo set enddt = current_date - 10 where prgid = (select "
                "max(id) from prg)"_qs);
            markSent();  // was late, now sent
        }
        // One more IPRA without its k_ipra_mo row.
        db_->exec(
            u"insert into prg (lname, prgdt, mseid) values ('Без строки', current_date, "
            "gen_random_uuid()::text)"_qs);
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void countsEqualDirectCounts_data() {
        QTest::addColumn<QString>("own");     // the list's own condition, on kv_ipra_mo
        QTest::addColumn<QString>("direct");  // the same on prg p / k_ipra_mo m
        QTest::newRow("every IPRA") << QString() << u"true"_qs;
        QTest::newRow("undistributed") << u"resp_mo_id is null"_qs << u"m.resp_mo_id is null"_qs;
        QTest::newRow("one organisation") << u"resp_mo_id = (select max(id) from rhb_exc)"_qs
                                          << u"m.resp_mo_id = (select max(id) from rhb_exc)"_qs;
    }
    void countsEqualDirectCounts() {
        QFETCH(QString, own);
        QFETCH(QString, direct);
        const WorkListCounts counts = readWorkListCounts(dm_->adoqTmp, {own, {}}, Today(), kAlert);
        for (const WorkListInfo& w : workLists()) {
            const int expected = this->direct(w.list, direct);
            QVERIFY2(expected > 0, qPrintable(w.caption));
            QCOMPARE(counts.of(w.list), expected);
        }
    }

    // Under a search the counts are those of the IPRAs it finds within the page's own.
    void countsComposeWithTheSearch() {
        IpraListSql list;
        list.setOwn({u"resp_mo_id is null"_qs, {}}, u"prgdt"_qs);
        list.setSearch(u"тЕст"_qs);
        const WorkListCounts counts =
            readWorkListCounts(dm_->adoqTmp, list.own(), Today(), kAlert, list.search());
        for (const WorkListInfo& w : workLists())
            QCOMPARE(counts.of(w.list), direct(w.list,
                                               u"m.resp_mo_id is null and p.lname = "
                                               "'Тест'"_qs));
        // The IPRA without its k_ipra_mo row is not started, and found by its own name.
        list.setSearch(u"без"_qs);
        const WorkListCounts one =
            readWorkListCounts(dm_->adoqTmp, list.own(), Today(), kAlert, list.search());
        QCOMPARE(one.of(WorkList::NotStarted), 1);
        QCOMPARE(one.of(WorkList::Expiring) + one.of(WorkList::Overdue) +
                     one.of(WorkList::Returned) + one.of(WorkList::AwaitingReview),
                 0);
    }

    // Choosing a work list shows exactly the rows its count counted.
    void listShowsWhatItCounts() {
        const WorkListCounts counts = readWorkListCounts(dm_->adoqTmp, {}, Today(), kAlert);
        for (const WorkListInfo& w : workLists()) {
            IpraListSql list;
            list.setOwn({}, u"prgdt"_qs);
            list.setNarrowing(workListCondition(w.list, Today(), kAlert));
            Query& q = dm_->adoqTmp;
            list.applyTo(q);
            const CloseOnExit closer(q);
            q.open();
            QCOMPARE(q.recordCount(), counts.of(w.list));
        }
    }

    // A refusal of the IPRA as a whole closes it: out of the lists of work still to do, but
    // in «К отправке в бюро» and the bureau's documents, whose result it is, until it is sent;
    // the undistributed list of the distribution page leaves the closed ones out.
    void aRefusedIpraIsStillReportedToTheBureau() {
        const QList<int> refused = [this] {
            QList<int> ids;
            for (const QString& id :
                 db_->scalar(u"select string_agg(prgid::text, ',' order by prgid) from "
                             "k_ipra_close where result_id is not null"_qs)
                     .toString()
                     .split(u','))
                ids << id.toInt();
            return ids;
        }();
        QCOMPARE(refused.size(), 3);
        const SqlCondition ready = workListCondition(WorkList::ReadyForBureau, Today(), kAlert);
        for (int id : refused) {
            QCOMPARE(db_->scalar(u"select state from kv_ipra_mo where id = %1"_qs.arg(id)).toInt(),
                     kClosedState);
            QCOMPARE(db_->scalar(u"select count(*) from kv_ipra_mo where id = %1 and "_qs.arg(id) +
                                 ready.sql)
                         .toInt(),
                     1);
            for (WorkList other : {WorkList::NotStarted, WorkList::AwaitingReview,
                                   WorkList::ReportLate, WorkList::Overdue}) {
                IpraListSql list;
                list.setOwn({u"id = :refused_id"_qs, {{u"refused_id"_qs, id}}}, u"prgdt"_qs);
                list.setNarrowing(workListCondition(other, Today(), kAlert));
                Query& q = dm_->adoqTmp;
                list.applyTo(q);
                const CloseOnExit closer(q);
                q.open();
                QCOMPARE(q.recordCount(), 0);
            }
        }
        const std::vector<BureauDocument> docs =
            ReadBureauDocuments(dm_->conPg, {QDate(2000, 1, 1), QDate(2100, 1, 1), 0, Today()});
        QList<int> reported;
        for (const BureauDocument& d : docs)
            reported << d.prgId;
        for (int id : refused)
            QVERIFY2(reported.contains(id), qPrintable(QString::number(id)));
        // Every document is of an IPRA the work list holds (the refused among them), or of one
        // sent and not changed since.
        const int listed =
            readWorkListCounts(dm_->adoqTmp, {}, Today(), kAlert).of(WorkList::ReadyForBureau);
        const int sent =
            db_->scalar(u"select count(*) from kv_bureau_sent where not changed"_qs).toInt();
        QVERIFY(sent > 0);
        QCOMPARE(int(docs.size()), listed + sent);

        const DistrFilter& undistributed = distrFilters()[1];
        QCOMPARE(db_->scalar(u"select count(*) from kv_ipra_mo where "_qs + undistributed.condition)
                     .toInt(),
                 db_->scalar(u"select count(*) from prg p left join k_ipra_mo m on m.prgid = "
                             "p.id where m.resp_mo_id is null and not exists (select 1 from "
                             "k_ipra_close c where c.prgid = p.id)"_qs)
                     .toInt());
    }

    // Closed IPRAs stay in the reports: the states chart counts every IPRA of the period,
    // the closed ones as a state of their own.
    void closedIprasStayInTheStatesChart() {
        ReportRequest request;
        request.from = QDate(2000, 1, 1);
        request.to = QDate(2100, 1, 1);
        int all = 0;
        int closed = 0;
        for (const OrganisationStates& o : IprasByOrganisationAndState(dm_->conPg, request)) {
            for (int n : o.byState)
                all += n;
            closed += o.byState[size_t(kClosedState - 1)];
        }
        QCOMPARE(all, db_->scalar(u"select count(*) from prg where prgdt between '2000-01-01' "
                                  "and '2100-01-01'"_qs)
                          .toInt());
        QCOMPARE(closed, db_->scalar(u"select count(*) from k_ipra_close"_qs).toInt());
        QVERIFY(closed > 0);
    }

    void narrowsToOneOrganisation() {
        const int b = db_->scalar(u"select max(id) from rhb_exc"_qs).toInt();
        const WorkListCounts counts =
            readWorkListCounts(dm_->adoqTmp, responsibleOrgCondition(b), Today(), kAlert);
        for (const WorkListInfo& w : workLists())
            QCOMPARE(counts.of(w.list), direct(w.list, u"m.resp_mo_id = %1"_qs.arg(b)));
    }
};

QTEST_GUILESS_MAIN(TestWorkLists)
#include "test_work_lists.moc"
