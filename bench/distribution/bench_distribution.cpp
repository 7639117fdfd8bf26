// The distribution list at the scale of a region, through the program's own
// code path, on a database of its own.
//
//   bench_distribution [IPRAS] [RUNS]      (default: 50000 7)
//
// Fills a database made from the template korvel_seeded of the cluster that
// scripts/db-start.sh runs (source its env.sh first) with IPRAS generated
// programmes, then, signed in as the distributor (DISTR) through the shared
// account and as its own role, and as the superuser for reference: the
// "Показать все " list of the distribution page clicked RUNS times, and the
// bare close-and-open of adoqDistrIpra, each until the grid is painted and the
// last row read; and the page's own statement through psql into a file as the
// same account (the floor, the same rows). Prints medians and the peak resident
// memory and checks the desks' figures against the targets (under 1 s, under
// 300 MB); the exit status is 0 when they are met.
#include "common/desk.h"
#include "common/psql_run.h"
#include "common/unseen_dialogs.h"
#include "data/dm.h"
#include "distribution/ipra_fill.h"
#include "distribution/peak_memory.h"
#include "harness/test_database.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "platform/process_setup.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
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

constexpr double kTargetSeconds = 1.0;
constexpr qint64 kTargetKiB = 300 * 1024;

class BenchShell : public Shell {
  public:
    void addSetUp(SetUpStep, std::function<void()>) override {}
    void addTearDown(std::function<void()> tearDown) override { tearDowns.push_back(tearDown); }
    std::vector<std::function<void()>> tearDowns;
};

struct Timing {
    double median = 0;
    double best = 0;
    double worst = 0;
};

Timing timeRuns(int runs, const std::function<void()>& run) {
    std::vector<double> s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        s.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(s.begin(), s.end());
    return {s[s.size() / 2], s.front(), s.back()};
}

QString line(const QString& what, const Timing& t) {
    return u"%1 median %2 s (best %3, worst %4)"_qs.arg(what, -58)
        .arg(t.median, 0, 'f', 3)
        .arg(t.best, 0, 'f', 3)
        .arg(t.worst, 0, 'f', 3);
}

// The list's SQL through psql into a file, as the same account: what the server and the wire
// cost.
Timing psqlFloor(TestDatabase& db, const Desk& desk, const QString& sql, int runs, qint64* bytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.txt"_qs);
    const Timing t = timeRuns(runs, [&] { runPsqlAs(db, desk, sql, file, 120000); });
    *bytes = QFileInfo(file).size();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    korvel::prepareProcess();  // as the program does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const UnseenDialogs dialogs;
    const int ipras = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    if (ipras <= 0 || runs <= 0) {
        out << "usage: bench_distribution [IPRAS] [RUNS]\n";
        return 2;
    }
    try {
        TestDatabase db(TestDatabase::Content::Seeded, u"bench"_qs);
        QElapsedTimer fill;
        fill.start();
        db.exec(ipraFillSql(ipras));
        out << u"Database %1: %2 IPRAs generated in %3 s\n"_qs.arg(db.name())
                   .arg(db.count(u"kv_ipra_mo"_qs))
                   .arg(double(fill.elapsed()) / 1000, 0, 'f', 1);

        // As the distributor signed in through the shared account and as its own role, then
        // the superuser beside them for reference; each against psql as the same account.
        bool allMet = true;
        for (const Desk& desk : desksFor(u"DISTR"_qs, u"DEMO5"_qs, 5, 1)) {
            out << u"\nAs %1:\n"_qs.arg(desk.label());
            alertPeriod = 3;
            const std::unique_ptr<Tdm> tdm = signedInModule(db, desk);
            BenchShell shell;
            DistributePage page(shell);
            page.resize(1885, 925);
            page.show();
            page.tabShown();  // the undistributed list, as the tab opens
            QApplication::processEvents();
            const qint64 beforeKiB = PeakResidentKiB();
            ResetPeakResident();

            Query& list = tdm->adoqDistrIpra;
            DbGrid* grid = page.dbgDistrIpra;
            QAbstractButton* all = page.rgrpDistIpraItems->button(0);
            QAbstractButton* undistributed = page.rgrpDistIpraItems->button(1);
            // Until the last row is read: the same rows psql reads.
            const auto readAll = [&] {
                while (list.fetching())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            };
            const Timing click = timeRuns(runs, [&] {
                all->setChecked(true);
                page.rgrpDistIpraClick();
                grid->viewport()->repaint();
                readAll();
            });
            const int rows = list.recordCount();
            // The list's one parameter, the day its bureau mark is worked out for, as a literal.
            const QString sql = page.listDistr()->sql().sql().replace(
                u":mark_today"_qs, u"date '%1'"_qs.arg(QDate::currentDate().toString(Qt::ISODate)));
            const Timing reopen = timeRuns(runs, [&] {
                list.close();
                list.open();
                grid->viewport()->repaint();
                readAll();
            });
            const qint64 peakKiB = PeakResidentKiB();
            undistributed->setChecked(true);
            page.rgrpDistIpraClick();

            qint64 bytes = 0;
            const Timing floor = psqlFloor(db, desk, sql, runs, &bytes);
            out << u"List \"Показать все \": %1 rows, %2 columns; psql wrote %3 MB\n"_qs.arg(rows)
                       .arg(list.columnCount())
                       .arg(double(bytes) / 1e6, 0, 'f', 1);
            out << line(u"psql, the same statement and rows, into a file (the floor)"_qs, floor)
                << '\n';
            out << line(u"page: \"Показать все \" clicked, grid painted, last row read"_qs, click)
                << '\n';
            out << line(u"data module + grid model: close, open, last row read"_qs, reopen) << '\n';
            out << u"page / psql: %1×\n"_qs.arg(click.median / floor.median, 0, 'f', 2);
            out << u"Resident memory: %1 MB with the undistributed list open, peak %2 MB while "
                   "the whole list was read and shown\n"_qs.arg(double(beforeKiB) / 1024, 0, 'f', 0)
                       .arg(double(peakKiB) / 1024, 0, 'f', 0);
            if (desk.isSuperuser())
                continue;
            const bool fast = click.median < kTargetSeconds;
            const bool small = peakKiB > 0 && peakKiB < kTargetKiB;
            out << u"Target under 1 s: %1; target under 300 MB: %2\n"_qs.arg(
                fast ? u"met"_qs : u"MISSED"_qs, small ? u"met"_qs : u"MISSED"_qs);
            allMet &= fast && small;
        }
        out.flush();
        return dialogs.noneShown(out) && allMet ? 0 : 1;
    } catch (const std::exception& e) {
        out << "bench_distribution: " << e.what() << '\n';
        return 2;
    }
}
