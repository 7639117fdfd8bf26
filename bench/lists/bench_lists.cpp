// The IPRA lists at the scale of a large region, through the program's own
// pages, on a database of its own.
//
//   bench_lists [IPRAS] [EVENTS_PER_IPRA] [RUNS]      (default: 500000 4 5)
//
// Fills a database made from the template korvel_seeded of the cluster that
// scripts/db-start.sh runs (source its env.sh first), then prints each
// figure against its goal, signed in as the desk that does the work (the
// distributor DISTR for the distribution page, the hospital's MO, level 0, for
// its cases), through the shared account and as the login's own role, with the
// superuser's figure beside it for reference:
// - sign-in until the first screen of the page is painted;
// - a search by SNILS, by surname prefix and by IPRA-number part, from the
//   typed text to the rows painted on the distribution page;
// - the work-list counts, and «Обзор» (every organisation's numbers, table and chart);
// - «Показать все » against psql fetching the same rows as the same account,
//   the time until its first screen is painted and the peak resident memory;
// - a case click with 300 events until the visible event grid is painted.
#include "common/bench_lock.h"
#include "common/desk.h"
#include "common/psql_run.h"
#include "common/unseen_dialogs.h"
#include "data/dm.h"
#include "distribution/peak_memory.h"
#include "harness/test_database.h"
#include "lists/lists_fill.h"
#include "lists/work_lists.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "pages/lists/search_bar.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/overview/overview_page.h"
#include "platform/process_setup.h"
#include "records/deadline_alert.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

using namespace korvel;
using namespace korvel::bench;
using korvel::test::TestDatabase;

namespace {

QTextStream out(stdout);

class BenchShell : public Shell {
  public:
    void addSetUp(SetUpStep, std::function<void()> f) override { setUps.push_back(f); }
    void addTearDown(std::function<void()> f) override { tearDowns.push_back(f); }
    std::vector<std::function<void()>> setUps, tearDowns;
};

double medianMs(int runs, const std::function<void()>& run) {
    std::vector<double> s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        s.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

bool report(const QString& what, double value, double goal, const QString& unit,
            const QString& extra = {}) {
    const bool met = value < goal;
    out << u"%1 %2 %3 (goal < %4 %3) %5%6\n"_qs.arg(what, -62)
               .arg(value, 8, 'f', 1)
               .arg(unit)
               .arg(goal)
               .arg(met ? u"met"_qs : u"MISSED"_qs)
               .arg(extra.isEmpty() ? QString() : u"; "_qs + extra);
    out.flush();
    return met;
}

double psqlMs(TestDatabase& db, const Desk& desk, const QString& sql, int runs) {
    QTemporaryDir dir;
    return medianMs(runs, [&] { runPsqlAs(db, desk, sql, dir.filePath(u"list.txt"_qs)); });
}

// A desk's figure is held against its goal; the superuser's is printed beside it only.
bool judge(const Desk& desk, const QString& what, double value, double goal, const QString& unit,
           const QString& extra = {}) {
    const QString name = u"[%1] %2"_qs.arg(desk.label(), what);
    if (!desk.isSuperuser())
        return report(name, value, goal, unit, extra);
    out << u"%1 %2 %3 (reference)%4\n"_qs.arg(name, -62)
               .arg(value, 8, 'f', 1)
               .arg(unit)
               .arg(extra.isEmpty() ? QString() : u"; "_qs + extra);
    out.flush();
    return true;
}

// «Показать все » through the distribution page, on a database of its own: until its first
// screen is painted, and until the rest of the rows have been read behind it (the event
// loop running, as it does while the user looks at the first screen).
struct AllList {
    double firstMs = 0;
    double allMs = 0;
    double psql = 0;
    int rows = 0;
    qint64 peakKiB = 0;
};

AllList showAll(TestDatabase& db, const Desk& desk, DistributePage& page, Tdm& tdm, int runs,
                bool psql) {
    AllList r;
    QAbstractButton* all = page.rgrpDistIpraItems->button(0);
    ResetPeakResident();
    std::vector<double> first, whole;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        all->setChecked(true);
        page.rgrpDistIpraClick();
        page.dbgDistrIpra->viewport()->repaint();
        first.push_back(double(t.nsecsElapsed()) / 1e6);
        while (tdm.adoqDistrIpra.fetching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(first.begin(), first.end());
    std::sort(whole.begin(), whole.end());
    r.firstMs = first[first.size() / 2];
    r.allMs = whole[whole.size() / 2];
    r.peakKiB = PeakResidentKiB();
    r.rows = tdm.adoqDistrIpra.recordCount();
    if (psql)
        // The list's one parameter, the day its bureau mark is worked out for, as a literal.
        r.psql = psqlMs(
            db, desk,
            page.listDistr()->sql().sql().replace(
                u":mark_today"_qs, u"date '%1'"_qs.arg(QDate::currentDate().toString(Qt::ISODate))),
            runs);
    page.rgrpDistIpraItems->button(1)->setChecked(true);
    page.rgrpDistIpraClick();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    korvel::prepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const UnseenDialogs dialogs;
    const int ipras = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
    const int perIpra = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 4;
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    if (ipras <= 0 || perIpra < 0 || runs <= 0) {
        out << "usage: bench_lists [IPRAS] [EVENTS_PER_IPRA] [RUNS]\n";
        return 2;
    }
    bool allMet = true;
    try {
        alertPeriod = 3;
        BenchShell shell;

        // Both databases are filled before anything is timed, so that the timing alone may
        // wait for the machine's benchmark lock (KORVEL_BENCH_LOCK names its file).
        TestDatabase small(TestDatabase::Content::Seeded, u"bench50k"_qs);
        small.exec(listsFillSql(50000, perIpra));
        TestDatabase db(TestDatabase::Content::Seeded, u"bench"_qs);
        QElapsedTimer fill;
        fill.start();
        db.exec(listsFillSql(ipras, perIpra));
        out << u"Database %1: %2 IPRAs, %3 events, filled in %4 s\n"_qs.arg(db.name())
                   .arg(db.count(u"prg"_qs))
                   .arg(db.count(u"k_evdt"_qs))
                   .arg(double(fill.elapsed()) / 1000, 0, 'f', 0);
        out.flush();
        const BenchLock lock;

        // «Показать все » at 50,000 against psql as the same account.
        for (const Desk& desk : desksFor(u"DISTR"_qs, u"DEMO5"_qs, 5, 1)) {
            const std::unique_ptr<Tdm> tdm = signedInModule(small, desk);
            DistributePage page(shell);
            page.resize(1885, 925);
            page.show();
            page.tabShown();
            const AllList a = showAll(small, desk, page, *tdm, runs, true);
            allMet &= judge(desk, u"«Показать все » at %1 rows: page / psql"_qs.arg(a.rows),
                            a.allMs / a.psql, 1.2, u"×"_qs,
                            u"page %1 ms to the last row (first screen %2 ms), psql %3 ms"_qs
                                .arg(a.allMs, 0, 'f', 0)
                                .arg(a.firstMs, 0, 'f', 0)
                                .arg(a.psql, 0, 'f', 0));
        }

        // One case with 300 events of the hospital (organisation 2, the MO login's), in
        // every state.
        const int caseId =
            db.scalar(u"select min(prgid) from k_ipra_mo where resp_mo_id = 2"_qs).toInt();
        db.exec(
            u"insert into k_ipra_evnt (prgid, typeid, need, pfrom, pto, execut) select %1, t, "
            "true, current_date - 100, current_date + 60, '' from (values (2), (3), (4), "
            "(99)) v(t) on conflict do nothing"_qs.arg(caseId));
        db.exec(
            u"delete from k_evdt where prgid = %1; insert into k_evdt (prgid, typeid, "
            "stypeid, name, exid, exname, resid, resdesc, note, dt, state, dicid) select %1, "
            "(array[2, 3, 4, 99])[1 + g % 4], 0, 'Мероприятие ' || g, 0, 'Исполнитель', 0, "
            "'Выполнено', '', current_date - g, g % 4, 0 from generate_series(1, 300) g"_qs.arg(
                caseId));
        const QString snils = db.scalar(u"select snils from prg where id = 777"_qs).toString();
        const QString number = db.scalar(u"select prgnum from prg where id = 777"_qs).toString();

        // The distributor's lists: sign-in to the first screen, the searches, the counts, the
        // whole list.
        for (const Desk& desk : desksFor(u"DISTR"_qs, u"DEMO5"_qs, 5, 1)) {
            QElapsedTimer signIn;
            signIn.start();
            const std::unique_ptr<Tdm> tdm = signedInModule(db, desk);
            DistributePage page(shell);
            page.resize(1885, 925);
            page.show();
            page.tabShown();
            page.dbgDistrIpra->viewport()->repaint();
            allMet &= judge(desk, u"sign-in to the distribution tab's first screen painted"_qs,
                            double(signIn.nsecsElapsed()) / 1e6, 1000, u"ms"_qs,
                            u"%1 undistributed rows"_qs.arg(tdm->adoqDistrIpra.recordCount()));
            page.rgrpDistIpraItems->button(0)->setChecked(true);
            page.rgrpDistIpraClick();

            SearchBar& bar = *page.searchDistr;
            const auto search = [&](const QString& what, const QString& text) {
                int rows = 0;
                std::vector<double> s;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer t;
                    t.start();
                    bar.eSearch->setText(text);
                    bar.flush();
                    page.dbgDistrIpra->viewport()->repaint();
                    s.push_back(double(t.nsecsElapsed()) / 1e6);
                    // A result longer than the first screen: the rest, untimed, for its count.
                    while (tdm->adoqDistrIpra.fetching())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    rows = tdm->adoqDistrIpra.recordCount();
                    bar.clearQuietly();
                    page.listDistr()->sql().setSearch({});
                }
                std::sort(s.begin(), s.end());
                return judge(desk, u"search by %1 «%2»"_qs.arg(what, text), s[s.size() / 2], 150,
                             u"ms"_qs, u"%1 rows"_qs.arg(rows));
            };
            allMet &= search(u"SNILS digits"_qs, QString(snils).remove(u'-').remove(u' '));
            allMet &= search(u"surname prefix"_qs, u"козловск"_qs);
            allMet &= search(u"IPRA number part"_qs, number.mid(1, 12));

            const double counts = medianMs(runs, [&] { page.listDistr()->refreshCounts(); });
            allMet &= judge(desk, u"work-list counts over every IPRA"_qs, counts, 300, u"ms"_qs);

            // «Обзор»: every organisation's numbers read, the table filled and the chart made.
            {
                OverviewPage overview;
                overview.resize(1885, 925);
                overview.show();
                const double o = medianMs(runs, [&] {
                    overview.tsOverviewShow();
                    overview.twOverview->viewport()->repaint();
                });
                allMet &= judge(desk, u"«Обзор» over every IPRA, table and chart"_qs, o, 300,
                                u"ms"_qs, u"%1 rows"_qs.arg(overview.rows().size()));
            }

            const AllList a = showAll(db, desk, page, *tdm, 1, false);
            allMet &=
                judge(desk, u"«Показать все » at %1 rows: first screen painted"_qs.arg(a.rows),
                      a.firstMs, 300, u"ms"_qs,
                      u"the last row read %1 ms after the click"_qs.arg(a.allMs, 0, 'f', 0));
            allMet &= judge(
                desk,
                u"«Показать все » at %1 rows: peak resident memory, all rows read"_qs.arg(a.rows),
                double(a.peakKiB) / 1024, 400, u"MB"_qs);
        }

        // The executing organisation's case list and a click on its case of 300 events.
        for (const Desk& desk : desksFor(u"MO"_qs, u"DEMO0"_qs, 0, 2)) {
            QElapsedTimer signIn;
            signIn.start();
            const std::unique_ptr<Tdm> tdm = signedInModule(db, desk);
            BenchShell caseShell;
            OrgIpraPage page(caseShell);
            for (auto& s : caseShell.setUps)
                s();
            page.resize(1885, 925);
            page.show();
            page.tabShown();
            page.dbgOrgIpra->viewport()->repaint();
            allMet &= judge(desk, u"sign-in to the case list's first screen painted"_qs,
                            double(signIn.nsecsElapsed()) / 1e6, 1000, u"ms"_qs,
                            u"%1 cases listed"_qs.arg(tdm->adoqOrgIpra.recordCount()));
            Query& cases = tdm->adoqOrgIpra;
            while (cases.fetching())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!cases.locate(u"id"_qs, caseId))
                throw std::runtime_error("the case with 300 events is not listed");
            const double click = medianMs(runs, [&] {
                page.dbgOrgIpraCellClick();
                page.eventTabs[0]->sgEvents->viewport()->repaint();
            });
            allMet &= judge(desk, u"case click with 300 events, visible grid painted"_qs, click, 25,
                            u"ms"_qs);
        }
    } catch (const std::exception& e) {
        out << "bench_lists: " << e.what() << '\n';
        return 2;
    }
    return dialogs.noneShown(out) && allMet ? 0 : 1;
}
