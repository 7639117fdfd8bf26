// The documents for the bureau at the scale of a region, through the program's own code path
// (what «korvel report bureau» runs: the read model, then the writer), on a database of its
// own.
//
//   bench_bureau [IPRAS] [EVENTS] [READY]      (default: 500000 2000000 50000)
//
// Fills a database made from the template korvel_seeded of the cluster that
// scripts/db-start.sh runs (source its env.sh first) as bench_reports does, makes the first
// READY IPRAs ready for the bureau, then, signed in as the reviewer (REVIEW, level 8)
// through the shared account and as its own role, times the register (XLSX) of a period
// holding every ready IPRA, the XML of a period holding 10,000 and the PDF of a period
// holding 1,000, each read and written into a folder as the command does, with the peak
// resident memory of the register. Goals: the register of 50,000 IPRAs under 3 s and
// 200 MB, the XML of 10,000 under 10 s, the PDF of 1,000 under 30 s. Exit status 0 when they
// are met. KORVEL_BENCH_LOCK as for bench_reports.
#include "common/bench_lock.h"
#include "common/desk.h"
#include "data/dm.h"
#include "distribution/peak_memory.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "reports/bureau_files.h"
#include "reports/bureau_fill.h"
#include "reports/bureau_read.h"
#include "reports/report_fill.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace korvel;
using namespace korvel::bench;
using korvel::test::TestDatabase;

namespace {

QTextStream out(stdout);

struct Goal {
    QString format;
    int ipras;
    double seconds;
    int runs;
};

const std::vector<Goal> kGoals{
    {u"xlsx"_qs, 50000, 3.0, 5}, {u"xml"_qs, 10000, 10.0, 3}, {u"pdf"_qs, 1000, 30.0, 1}};
constexpr qint64 kRegisterKiB = 200 * 1024;

double seconds(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

QString fixed(double v) {
    return QString::number(v, 'f', 3);
}

QString runsText(const std::vector<double>& runs) {
    QStringList s;
    for (double r : runs)
        s << fixed(r);
    return s.join(u", "_qs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int ipras = args.value(1, u"500000"_qs).toInt();
    const int events = args.value(2, u"2000000"_qs).toInt();
    const int ready = std::min(args.value(3, u"50000"_qs).toInt(), ipras);
    try {
        TestDatabase db(TestDatabase::Content::Seeded, u"bench"_qs);
        QElapsedTimer fill;
        fill.start();
        for (const QString& sql : {reportFillSql(ipras, events), bureauFillSql(ready)})
            for (const QString& statement : sql.split(u";\n"_qs))
                if (!statement.trimmed().isEmpty())
                    db.exec(statement);
        // Settled as a region's database is: the fill's rows vacuumed (visibility map, hint
        // bits) instead of the first timed reads doing it, and autovacuum not at them then.
        db.exec(u"vacuum analyze"_qs);
        out << "filled " << db.count(u"prg"_qs) << " IPRAs, " << db.count(u"k_ipra_evnt"_qs)
            << " groups, " << db.count(u"k_evdt"_qs) << " events, "
            << db.count(u"k_group_result"_qs) << " group results, " << db.count(u"k_outcome"_qs)
            << " outcomes in " << QString::number(fill.elapsed() / 1000.0, 'f', 1) << " s\n";
        out.flush();

        // The ready IPRAs are spread over the issue dates: a period from the first day to
        // the day by which `n` of them were issued holds n of them (a few more when that day
        // has several).
        const auto periodOf = [&](int n) {
            BureauSelection s;
            s.from = QDate(2019, 1, 1);
            s.to = db.scalar(
                         u"select prgdt from prg where id <= %1 order by prgdt offset %2 "
                         "limit 1"_qs.arg(ready)
                             .arg(std::min(n, ready) - 1))
                       .toDate();
            s.today = Today();
            return s;
        };
        const BenchLock lock;  // held to the end of the timings

        bool met = true;
        for (const Desk& desk : desksFor(u"REVIEW"_qs, u"DEMO8"_qs, 8, 7)) {
            if (desk.isSuperuser())
                continue;
            out << "\nAs " << desk.label() << ":\n";
            const std::unique_ptr<Tdm> module = signedInModule(db, desk);
            for (const Goal& goal : kGoals) {
                const BureauSelection selection = periodOf(goal.ipras);
                QTemporaryDir dir;
                size_t documents = 0;
                std::vector<double> whole;
                ResetPeakResident();
                const qint64 before = PeakResidentKiB();
                for (int run = 0; run < goal.runs; ++run) {
                    const QString folder = dir.filePath(QString::number(run));
                    whole.push_back(seconds([&] {
                        documents =
                            WriteBureauDocuments(module->conPg, selection, goal.format, folder)
                                .documents;
                    }));
                }
                const qint64 peak = PeakResidentKiB();
                const QString each = runsText(whole);
                std::sort(whole.begin(), whole.end());
                const double median = whole[whole.size() / 2];
                out << goal.format.leftJustified(5) << documents << " IPRAs: " << fixed(median)
                    << " s (median of " << goal.runs << ": " << each << "), peak resident "
                    << peak / 1024 << " MiB (" << before / 1024 << " MiB before)";
                const bool ok =
                    median < goal.seconds && (goal.format != u"xlsx" || peak < kRegisterKiB);
                if (!ok)
                    out << "  MISSED";
                out << " (goal < " << goal.seconds << " s"
                    << (goal.format == u"xlsx" ? u", < 200 MB"_qs : QString()) << ")\n";
                out.flush();
                met = met && ok;
            }
        }
        out << "\n" << (met ? "targets met" : "TARGETS MISSED") << "\n";
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << '\n';
        return 2;
    }
}
