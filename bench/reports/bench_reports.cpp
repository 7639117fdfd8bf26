// The reports at the scale of a region, through the program's own code path, on a database
// of its own.
//
//   bench_reports [IPRAS] [EVENTS] [ROWS]      (default: 500000 2000000 50000)
//
// Fills a database made from the template korvel_seeded of the cluster that
// scripts/db-start.sh runs (source its env.sh first), then times the execution summary over
// every IPRA (also for one group and for one organisation), the overdue list and the events
// by result, signed in as the reviewer (REVIEW, level 8) and as the hospital (MO, level 0)
// through the shared account and as their own roles, with the superuser's figures beside
// them for reference; and the writing of a list of ROWS rows to XLSX (also CSV and PDF, for
// comparison), with the peak resident memory of the XLSX export. Targets: each report as a desk
// under 2 s; XLSX of 50,000 rows under 3 s and 200 MB. Exit status 0 when they are met. With
// KORVEL_BENCH_LOCK naming a file, the timings wait for an exclusive flock(2) on it once the fill
// is done (as flock(1) takes it), so that the fill runs beside other timed runs and only the
// timings are kept apart.
#include "common/bench_lock.h"
#include "common/desk.h"
#include "data/dm.h"
#include "distribution/peak_memory.h"
#include "harness/test_database.h"
#include "records/deadline_alert.h"
#include "reports/report_builder.h"
#include "reports/report_export.h"
#include "reports/report_fill.h"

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

constexpr double kSummarySeconds = 2.0;
constexpr double kXlsxSeconds = 3.0;
constexpr qint64 kXlsxKiB = 200 * 1024;

struct Timing {
    double median = 0, best = 0, worst = 0;
};

Timing timed(int runs, const std::function<void()>& f) {
    std::vector<double> s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        s.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(s.begin(), s.end());
    return {s[s.size() / 2], s.front(), s.back()};
}

void print(const QString& what, const Timing& t) {
    out << what.leftJustified(44) << QString::number(t.median, 'f', 3) << " s (best "
        << QString::number(t.best, 'f', 3) << ", worst " << QString::number(t.worst, 'f', 3)
        << ")\n";
    out.flush();
}

// A list as the overdue report lays it out, ROWS rows of it.
Report listOf(int rows) {
    Report r;
    r.title = ReportTitle(ReportKind::Overdue);
    r.organisation = u"ОГБУЗ «Областная клиническая больница»"_qs;
    r.period = u"ИПРА выданы с 01.01.2019 по 31.12.2026"_qs;
    r.made = QDate::currentDate();
    r.sheetName = u"Сроки"_qs;
    r.columns = {{u"ФИО"_qs, ColumnKind::Text},
                 {u"СНИЛС"_qs, ColumnKind::Text},
                 {u"№ ИПРА"_qs, ColumnKind::Text},
                 {u"Срок окончания"_qs, ColumnKind::Date},
                 {u"Ответственная организация"_qs, ColumnKind::Text},
                 {u"Группа мероприятий"_qs, ColumnKind::Text},
                 {u"ИПРА"_qs, ColumnKind::Integer},
                 {u"Срок"_qs, ColumnKind::Text}};
    for (int i = 0; i < rows; ++i)
        r.addRow({u"Кузнецов Александр Сергеевич %1"_qs.arg(i),
                  u"%1-%2-%3 %4"_qs.arg(i % 1000, 3, 10, QChar(u'0'))
                      .arg(i % 997, 3, 10, QChar(u'0'))
                      .arg(i % 991, 3, 10, QChar(u'0'))
                      .arg(i % 100, 2, 10, QChar(u'0')),
                  u"%1.44.44/%2"_qs.arg(100 + i % 900).arg(i), QDate(2026, 1, 1).addDays(i % 700),
                  u"ОГБУЗ «Городская больница № 1»"_qs, u"Медицинская реабилитация"_qs, i,
                  i % 2 ? u"просрочено"_qs : u"истекает"_qs});
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int ipras = args.value(1, u"500000"_qs).toInt();
    const int events = args.value(2, u"2000000"_qs).toInt();
    const int rows = args.value(3, u"50000"_qs).toInt();
    try {
        TestDatabase db(TestDatabase::Content::Seeded, u"bench"_qs);
        QElapsedTimer fill;
        fill.start();
        for (const QString& statement : reportFillSql(ipras, events).split(u";\n"_qs))
            if (!statement.trimmed().isEmpty())
                db.exec(statement);
        out << "filled " << db.count(u"prg"_qs) << " IPRAs, " << db.count(u"k_ipra_evnt"_qs)
            << " groups, " << db.count(u"k_evdt"_qs) << " events in "
            << QString::number(fill.elapsed() / 1000.0, 'f', 1) << " s\n";
        out.flush();
        const BenchLock lock;  // held to the end of the timings

        // The reviewer (level 8, every organisation) and the hospital (level 0, its own
        // IPRAs), each through the shared account and as its own role, with the superuser
        // beside them for reference.
        bool reportsMet = true;
        std::vector<Desk> desks = desksFor(u"REVIEW"_qs, u"DEMO8"_qs, 8, 7);
        for (const Desk& d : desksFor(u"MO"_qs, u"DEMO0"_qs, 0, 2))
            if (!d.isSuperuser())
                desks.push_back(d);
        for (const Desk& desk : desks) {
            out << "\nAs " << desk.label() << ":\n";
            const std::unique_ptr<Tdm> module = signedInModule(db, desk);
            ReportRequest all;
            all.from = QDate(2000, 1, 1);
            all.to = QDate(2030, 12, 31);
            const ReportContext context{Today(), 3, u"Бенчмарк"_qs};
            auto report = [&](ReportRequest r) {
                return [&module, r, &context] { BuildReport(module->conPg, r, context); };
            };
            const auto judged = [&](const QString& what, const Timing& t) {
                print(what, t);
                if (!desk.isSuperuser() && t.median >= kSummarySeconds) {
                    out << "  MISSED (goal < " << kSummarySeconds << " s)\n";
                    reportsMet = false;
                }
            };
            judged(u"summary, every IPRA"_qs, timed(5, report(all)));
            ReportRequest one = all;
            one.group = 2;
            print(u"summary, one group"_qs, timed(5, report(one)));
            one = all;
            one.orgId = 2;
            print(u"summary, one organisation"_qs, timed(5, report(one)));
            ReportRequest ending = all;
            ending.basis = PeriodBasis::Ending;
            print(u"summary, by end date"_qs, timed(5, report(ending)));
            ReportRequest overdue = all;
            overdue.kind = ReportKind::Overdue;
            overdue.orgId = 2;
            size_t listed = 0;
            judged(u"overdue list, one organisation"_qs, timed(3, [&] {
                       listed = BuildReport(module->conPg, overdue, context).rows.size();
                   }));
            out << "  (" << listed << " rows)\n";
            ReportRequest results = all;
            results.kind = ReportKind::Results;
            judged(u"events by result"_qs, timed(3, report(results)));
        }
        out << "\n";

        QTemporaryDir dir;
        ResetPeakResident();
        const qint64 before = PeakResidentKiB();
        Report list = listOf(rows);
        const Timing xlsx = timed(
            3, [&] { ExportReport(list, ExportFormat::Xlsx, dir.filePath(u"list.xlsx"_qs)); });
        const qint64 peak = PeakResidentKiB();
        print(u"XLSX, %1 rows"_qs.arg(rows), xlsx);
        out << "  peak resident " << peak / 1024 << " MiB (" << before / 1024
            << " MiB before the rows were made)\n";
        print(u"CSV, %1 rows"_qs.arg(rows),
              timed(3, [&] { ExportReport(list, ExportFormat::Csv, dir.filePath(u"l.csv"_qs)); }));
        print(u"PDF, %1 rows"_qs.arg(rows),
              timed(1, [&] { ExportReport(list, ExportFormat::Pdf, dir.filePath(u"l.pdf"_qs)); }));

        const bool met = reportsMet && xlsx.median < kXlsxSeconds && peak < kXlsxKiB;
        out << (met ? "targets met" : "TARGETS MISSED") << " (reports as a desk < "
            << kSummarySeconds << " s, XLSX < " << kXlsxSeconds << " s and < " << kXlsxKiB / 1024
            << " MB)\n";
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << '\n';
        return 2;
    }
}
