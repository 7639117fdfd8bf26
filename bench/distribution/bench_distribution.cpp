// The distribution list at the scale of a region, through the program's own
// code path, on a database of its own.
//
//   bench_distribution [IPRAS] [RUNS]      (default: 50000 7)
//
// Fills a database made from the template korvel_seeded of the cluster that
// scripts/db-start.sh runs (source its env.sh first) with IPRAS generated
// programmes, then in one run: the list's SQL through psql into a file (the
// floor), and the "Показать все " list of the distribution page closed and
// opened RUNS times through the data module and the grid model, both as the
// filter click of the page (with its detail panels) and as the bare
// close-and-open of adoqDistrIpra, the grid painted after each. Then the
// same close-and-open reading the ordinary way (one driver call per value)
// for comparison. Prints medians and the peak resident memory and checks the
// targets (under 1 s, under 300 MB); the exit status is 0 when both are met.
#include "common/psql_run.h"
#include "common/unseen_dialogs.h"
#include "data/bulk_fetch.h"
#include "data/dm.h"
#include "distribution/ipra_fill.h"
#include "distribution/peak_memory.h"
#include "harness/test_database.h"
#include "pages/distribute/distr_filters.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "platform/process_setup.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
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

// The list's SQL through psql into a file: what the server and the wire cost.
Timing psqlFloor(const QString& database, const QString& sql, int runs, qint64* bytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.txt"_qs);
    const Timing t = timeRuns(runs, [&] { runPsql(database, sql, file, 120000); });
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

        const QString allSql = distrFilters()[0].sql;
        qint64 bytes = 0;
        const Timing floor = psqlFloor(db.name(), allSql, runs, &bytes);

        auto org = std::make_unique<TOrg>();
        org->id = 1;
        org->name = u"ОГБУЗ «Областная клиническая больница»"_qs;
        org->lvl = 5;
        curOrg = std::move(org);
        alertPeriod = 3;
        Tdm tdm(db.settings());
        BenchShell shell;
        DistributePage page(shell);
        page.resize(1885, 925);
        page.show();
        page.tabShown();  // the undistributed list, as the tab opens
        QApplication::processEvents();
        const qint64 beforeKiB = PeakResidentKiB();
        ResetPeakResident();

        Query& list = tdm.adoqDistrIpra;
        DbGrid* grid = page.dbgDistrIpra;
        QAbstractButton* all = page.rgrpDistIpraItems->button(0);
        QAbstractButton* undistributed = page.rgrpDistIpraItems->button(1);
        const Timing click = timeRuns(runs, [&] {
            all->setChecked(true);
            page.rgrpDistIpraClick();
            grid->viewport()->repaint();
        });
        const int rows = list.recordCount();
        const Timing reopen = timeRuns(runs, [&] {
            list.close();
            list.open();
            grid->viewport()->repaint();
        });
        const qint64 peakKiB = PeakResidentKiB();
        setBlockFetchEnabled(false);
        const Timing ordinary = timeRuns(std::min(runs, 3), [&] {
            list.close();
            list.open();
            grid->viewport()->repaint();
        });
        setBlockFetchEnabled(true);
        undistributed->setChecked(true);
        page.rgrpDistIpraClick();

        out << u"List \"Показать все \": %1 rows, %2 columns; psql wrote %3 MB\n"_qs.arg(rows)
                   .arg(list.columnCount())
                   .arg(double(bytes) / 1e6, 0, 'f', 1);
        out << line(u"psql into a file (the floor)"_qs, floor) << '\n';
        out << line(u"page: \"Показать все \" clicked, panels filled, grid painted"_qs, click)
            << '\n';
        out << line(u"data module + grid model: close and open, grid painted"_qs, reopen) << '\n';
        out << line(u"the same, ordinary fetch (for comparison)"_qs, ordinary) << '\n';
        out << u"Resident memory: %1 MB with the undistributed list open, peak %2 MB while "
               "the whole list was read and shown\n"_qs.arg(double(beforeKiB) / 1024, 0, 'f', 0)
                   .arg(double(peakKiB) / 1024, 0, 'f', 0);
        const bool fast = click.median < kTargetSeconds && reopen.median < kTargetSeconds;
        const bool small = peakKiB > 0 && peakKiB < kTargetKiB;
        out << u"Target under 1 s: %1; target under 300 MB: %2\n"_qs.arg(
            fast ? u"met"_qs : u"MISSED"_qs, small ? u"met"_qs : u"MISSED"_qs);
        out.flush();
        return dialogs.noneShown(out) && fast && small ? 0 : 1;
    } catch (const std::exception& e) {
        out << "bench_distribution: " << e.what() << '\n';
        return 2;
    }
}
