/*
 * Checks when an event group raises a deadline alert, which depends on the whole months between
 * today and the end of its period, on the limit in alertPeriod and on the states of its events.
 * wholeMonths tests the month count alone; deadlineAlert stores a case, loads it and asks the
 * group twice, once without and once with the events already read, and both answers must agree.
 * alertPeriod is a global that keeps its value between data rows, so it is set before each
 * question.
 */
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "records/event_group.h"
#include "records/org.h"
#include "records/prg.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::TestDatabase;

Q_DECLARE_METATYPE(QList<int>)

class TestDeadlineAlert : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<CaseRows> rows_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
    }
    void cleanupTestCase() {
        // Released before the database whose settings it was built from.
        dm_.reset();
        db_.reset();
    }

    // The expected values fit a month of 30.4375 days (1461 / 48) with the fraction dropped: 61
    // days give 2.004 and so 2, 121 give 3.975 and so 3, 122 give 4.008 and so 4. An ordinary year
    // of 365 days gives 11.99 and counts as 11 months.
    void wholeMonths_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("months");
        QTest::newRow("same day") << 0 << 0;
        QTest::newRow("30 days") << 30 << 0;
        QTest::newRow("31 days") << 31 << 1;
        QTest::newRow("61 days") << 61 << 2;
        QTest::newRow("121 days") << 121 << 3;
        QTest::newRow("122 days") << 122 << 4;
        QTest::newRow("130 days") << 130 << 4;
        QTest::newRow("61 days behind") << -61 << 2;
        QTest::newRow("a year") << 365 << 11;
        QTest::newRow("a leap cycle") << 1461 << 48;
    }
    void wholeMonths() {
        QFETCH(int, days);
        QFETCH(int, months);
        const Day today = dayOfDate(QDate(2024, 5, 20));
        // The count has no sign, so both orders of the arguments give the same number. That is why
        // a period that ended 61 days ago can alert just like one that ends in 61 days.
        QCOMPARE(WholeMonthsBetween(today + days, today), months);
        QCOMPARE(WholeMonthsBetween(today, today + days), months);
    }

    // Events of the group by state; "ahead" is the period end in days from today, or
    // nothing for a period without end.
    void deadlineAlert_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<bool>("alert");
        QTest::newRow("61 days ahead") << 3 << false << 61 << QList<int>{} << true;
        QTest::newRow("130 days ahead") << 3 << false << 130 << QList<int>{} << false;
        QTest::newRow("61 days behind") << 3 << false << -61 << QList<int>{} << true;
        QTest::newRow("130 days behind") << 3 << false << -130 << QList<int>{} << false;
        // The limit itself still alerts: 121 days are 3 whole months against a period of 3, while
        // the 130 days above are 4 and do not.
        QTest::newRow("3 months exactly") << 3 << false << 121 << QList<int>{} << true;
        QTest::newRow("period 0, today") << 0 << false << 0 << QList<int>{} << true;
        QTest::newRow("period 0, a month") << 0 << false << 31 << QList<int>{} << false;
        // State 1 in every event silences a near deadline. One event in another state brings the
        // alert back, as the next row shows, and a group without events is not taken as all
        // returned.
        QTest::newRow("all three returned") << 3 << false << 10 << QList<int>{1, 1, 1} << false;
        QTest::newRow("one sent, near") << 3 << false << 10 << QList<int>{1, 2, 1} << true;
        QTest::newRow("one sent, far") << 3 << false << 200 << QList<int>{1, 2, 1} << false;
        QTest::newRow("recorded, near") << 3 << false << 10 << QList<int>{0} << true;
        QTest::newRow("without end") << 3 << true << 0 << QList<int>{} << false;
        // 255 is the largest value a quint8 holds, so even the widest limit must not make an
        // endless period alert.
        QTest::newRow("without end, period 255") << 255 << true << 0 << QList<int>{} << false;
    }
    void deadlineAlert() {
        QFETCH(int, period);
        QFETCH(bool, endless);
        QFETCH(int, ahead);
        QFETCH(QList<int>, states);
        QFETCH(bool, alert);
        const int id = rows_->plainCase();
        // DeadlineAlert is given no date, so the end of the period has to be counted from the real
        // current day and not from a fixed one.
        const QDate end = QDate::currentDate().addDays(ahead);
        rows_->group(id, 4, endless ? u"1899-12-30"_qs : u"2019-01-01"_qs,
                     endless ? u"0001-01-01"_qs : end.toString(Qt::ISODate));
        for (int state : states)
            rows_->event(id, 4, 7, state);
        // Events of another type and of another case do not count.
        rows_->event(id, 2, 1, 0);
        // Both stray events have a state other than 1, so in the row "all three returned" counting
        // either of them would turn the expected false into true.
        rows_->event(rows_->plainCase(), 4, 7, 2);
        TPRG p;
        p.LoadCase(id);
        QCOMPARE(p.eventGroups.size(), size_t(1));
        alertPeriod = quint8(period);
        // LoadCase has read no events at this point, so this form has to fetch the states itself;
        // the next check makes sure it has closed the shared query afterwards.
        QCOMPARE(p.eventGroups[0]->DeadlineAlert(), alert);
        QVERIFY(!dm_->adoqTmp.isOpen());
        // The same answer from the events a case click has read already.
        p.LoadEventDetails();
        // The list holds all events of the case, including the one of type 2, so this form has to
        // pick out those of the group's own type.
        QCOMPARE(p.eventGroups[0]->DeadlineAlert(p.eventDetails), alert);
    }
};

QTEST_GUILESS_MAIN(TestDeadlineAlert)
#include "test_deadline_alert.moc"
