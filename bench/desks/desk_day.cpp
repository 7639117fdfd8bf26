/*
 * Plays one desk's day on the calling thread: it signs in, sets the list's filter for the desk's
 * role, then repeats rounds of work until the plan's end, with counts and a report between some of
 * them. Steps run through timed(), which hands a time or an error to the shared Latencies, so a
 * failed step doesn't stop the day; only a failed sign-in does. Pauses are cut short at endMs, but
 * a round under way is finished, its remaining steps following without pauses.
 */
#include "desks/desk_day.h"

#include "app/login_check.h"
#include "data/dm.h"
#include "data/errors.h"
#include "desks/latencies.h"
#include "lists/ipra_list_sql.h"
#include "lists/work_lists.h"
#include "records/deadline_alert.h"
#include "records/event_detail.h"
#include "records/prg.h"
#include "reports/report_builder.h"
#include "reports/report_request.h"

#include <QDate>
#include <QThread>
#include <random>

namespace korvel::bench {

namespace {

constexpr int kAlertPeriod = 3;

// Keeps references to the plan, the clock and the latencies, so it must not outlive them; RunDesk
// uses it as a temporary. The organisation is the desk's own copy.
class Desk {
  public:
    Desk(const DeskPlan& plan, const QElapsedTimer& clock, Latencies& latencies)
        : plan_(plan), clock_(clock), latencies_(latencies), random_(plan.seed) {}

    void run() {
        sleepUntil(plan_.startMs);
        std::unique_ptr<Tdm> module;
        // The time covers building the data module as well as the login check. A refusal is thrown
        // so that timed() records it as an error, and the desk then leaves.
        if (!timed(u"sign-in"_qs, [&] {
                module = std::make_unique<Tdm>(plan_.settings);
                LoginOutcome o = attemptLogin(*module, plan_.login, plan_.password, plan_.version);
                if (o.kind != LoginOutcome::Kind::Accepted)
                    throw Error(u"refused: %1"_qs.arg(int(o.kind)));
                org_ = *o.org;
            }))
            return;
        tdm_ = module.get();
        // Level 8 decides everything that differs later: the list's condition, the names of the
        // actions, and whether a round ends in an answer or a new event.
        reviewer_ = org_.lvl == 8;
        list_.setBureauColumns(true);  // as the execution page lists
        if (reviewer_)
            list_.setOwn(reviewerOwnCondition(), u"prgdt desc"_qs);
        else
            list_.setOwn({u"resp_mo_id=:resp_mo_id"_qs, {{u"resp_mo_id"_qs, org_.id}}},
                         u"prgdt desc"_qs);
        // The first counts and report come at some moment of the first two minutes.
        nextPeriodicMs_ = clock_.elapsed() + pick(0, 120000);
        while (clock_.elapsed() < plan_.endMs) {
            oneRound();
            // The round may have run past the end of the day, hence the second test. The next time
            // is counted from when this work finishes, two to four minutes on.
            if (clock_.elapsed() >= nextPeriodicMs_ && clock_.elapsed() < plan_.endMs) {
                periodic();
                nextPeriodicMs_ = clock_.elapsed() + pick(120000, 240000);
            }
        }
        // tdm_ only borrows; `module` owns the data module and destroys it on return.
        tdm_ = nullptr;
    }

  private:
    // Keeps reviewers' times apart, since their list is read under another condition than an
    // organisation's.
    QString name(const QString& action) const {
        return reviewer_ ? action + u" (reviewer)"_qs : action;
    }
    // Both ends are included, and `from` must not exceed `to`.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // With a mean of 5,000 ms the pause is drawn from 2,500 to 7,500 ms.
    void think() { sleepUntil(clock_.elapsed() + pick(plan_.thinkMs / 2, plan_.thinkMs * 3 / 2)); }
    // Sleeps in slices of at most 200 ms, reading the shared clock again after each. A moment
    // already past returns at once.
    void sleepUntil(qint64 ms) {
        const qint64 end = std::min(ms, plan_.endMs);
        while (clock_.elapsed() < end)
            QThread::msleep(ulong(std::min<qint64>(end - clock_.elapsed(), 200)));
    }
    // Only a run that didn't throw adds a time, converted from nanoseconds to milliseconds, so
    // failures never make an action look faster. The result tells the caller whether it can build
    // on the step.
    template <class F>
    bool timed(const QString& action, F&& f) {
        QElapsedTimer t;
        t.start();
        try {
            f();
            latencies_.add(action, double(t.nsecsElapsed()) / 1e6);
            return true;
        } catch (const Error& e) {
            latencies_.error(action, e.text());
        } catch (const std::exception& e) {
            latencies_.error(action, QString::fromUtf8(e.what()));
        }
        return false;
    }

    // The list as the page reads it, every row fetched.
    void readList(const QString& search) {
        // The same query serves the full list and both searches, so each reading replaces the rows
        // of the one before. An empty search gives the full list.
        Query& q = tdm_->adoqOrgIpra;
        q.close();
        list_.setSearch(search);
        list_.applyTo(q);
        q.open();
    }

    void oneRound() {
        Query& q = tdm_->adoqOrgIpra;
        // Without rows there is nothing to pick from, and pick(0, -1) would be an invalid range.
        // The pause keeps a failing desk from asking again at once.
        if (!timed(name(u"list"_qs), [&] { readList({}); }) || q.recordCount() == 0) {
            think();
            return;
        }
        // The row's values are copied out now, because the searches below refill this query.
        const int row = pick(0, q.recordCount() - 1);
        const int id = q.valueAt(row, q.columnIndex(u"id"_qs)).toInt();
        const int responsible = q.valueAt(row, q.columnIndex(u"resp_mo_id"_qs)).toInt();
        const QString snils = q.valueAt(row, q.columnIndex(u"snils"_qs)).toString().trimmed();
        const QString surname = q.valueAt(row, q.columnIndex(u"lname"_qs)).toString().trimmed();
        think();
        timed(name(u"search SNILS"_qs), [&] { readList(snils); });
        think();
        timed(name(u"search surname"_qs), [&] { readList(surname); });
        think();
        TPRG ipra;
        if (!timed(name(u"open case"_qs), [&] {
                ipra.LoadCase(id);
                ipra.LoadEventDetails();
            })) {
            think();
            return;
        }
        think();
        if (reviewer_)
            review(ipra, responsible);
        else
            saveEvent(id);
        think();
    }

    // Half the events are saved as state 2 and so give reviewers something to answer. Save
    // returning false is thrown, which makes it an error here.
    void saveEvent(int prgId) {
        TEventDetail e(prgId, 2, 1);
        e.dictionaryId = 1;
        e.executorId = org_.id;
        e.resultId = 1;
        e.note = u"Рабочий день"_qs;
        e.doneDate = Today();
        e.state = pick(0, 1) ? 2 : 0;  // closed and sent, or still being recorded
        timed(u"save event"_qs, [&] {
            if (!e.Save(org_.id))
                throw Error(u"nothing written"_qs);
        });
    }

    // Answers the first event in state 2 and stops; a case without one passes with nothing
    // recorded.
    void review(const TPRG& ipra, int responsible) {
        for (const auto& e : ipra.eventDetails) {
            if (e->state != 2)
                continue;
            TEventDetail answer = *e;
            // pick(0, 2) gives 0 one time in three, so two thirds are accepted and one third
            // returned.
            answer.state = pick(0, 2) ? 3 : 1;  // accepted, or returned
            bool written = true;
            timed(u"accept or return"_qs, [&] { written = answer.Save(responsible); });
            // Unlike in saveEvent, false is no error: it is counted under a name of its own, with
            // 0 ms. `written` starts as true, so a Save that throws is counted once, as an error.
            if (!written)
                latencies_.add(u"accept or return: changed meanwhile"_qs, 0);
            return;
        }
    }

    void periodic() {
        timed(name(u"work-list counts"_qs), [&] {
            // A reviewer's counts carry no condition; another desk's are held to its own
            // organisation.
            readWorkListCounts(tdm_->adoqWorkCounts,
                               reviewer_ ? SqlCondition{} : responsibleOrgCondition(org_.id),
                               Today(), kAlertPeriod);
        });
        think();
        timed(name(u"report"_qs), [&] {
            ReportRequest r;
            r.kind = ReportKind::Summary;
            // From 1 January of last year to today, so the period grows as the year goes on.
            r.from = QDate(QDate::currentDate().year() - 1, 1, 1);
            r.to = QDate::currentDate();
            r.orgId = org_.id;
            r = RestrictedToViewer(r, org_);
            const ReadRoute::Choice from = tdm_->reads.choose();
            BuildReport(from.connection, r, ReportContext{Today(), kAlertPeriod, org_.name});
        });
        think();
    }

    const DeskPlan& plan_;
    const QElapsedTimer& clock_;
    Latencies& latencies_;
    std::mt19937 random_;
    Tdm* tdm_ = nullptr;
    TOrg org_;
    bool reviewer_ = false;
    IpraListSql list_;
    qint64 nextPeriodicMs_ = 0;
};

}  // namespace

// Blocks until the desk's day is over, or returns early when the sign-in fails.
void RunDesk(const DeskPlan& plan, const QElapsedTimer& clock, Latencies& latencies) {
    Desk(plan, clock, latencies).run();
}

}  // namespace korvel::bench
