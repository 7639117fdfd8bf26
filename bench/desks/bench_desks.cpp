// bench_desks: N desks at once, each a thread with its own connection, signing in and working
// a day at a person's pace through the program's own data module, against the throwaway
// cluster directly or through a pgbouncer in session mode. Prints per action p50/p95/p99 and
// errors, the server's processor time and connections, against the goals.
#include "common/bench_lock.h"
#include "desks/desk_day.h"
#include "desks/desks_fill.h"
#include "desks/latencies.h"
#include "desks/server_load.h"
#include "harness/pooler.h"
#include "harness/test_database.h"
#include "platform/process_setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>
#include <thread>
#include <vector>

using namespace korvel;
using namespace korvel::bench;
using korvel::test::Pooler;
using korvel::test::TestDatabase;

namespace {

// Written by the main thread alone; the desks report through Latencies.
QTextStream out(stdout);

// The same region for every run: 30,000 IPRAs over 170 organisations, 600 logins.
constexpr int kIpras = 30000;
// With 600 logins dealt out in turn, each organisation gets three or four of them.
constexpr int kOrganisations = 170;
// Also the upper bound of --desks, since desk i signs in as DESKi and needs that login to exist.
constexpr int kLogins = 600;
// Logins 25, 50, 75 and so on are reviewers, so the default 50 desks include two.
constexpr int kReviewerEvery = 25;

struct Goal {
    QString action;
    double p95Ms;
};
// Reviewers' lists, searches and opened cases are recorded with " (reviewer)" after the name, so
// these goals judge the organisations' desks only.
const Goal kGoals[] = {{u"list"_qs, 300},
                       {u"search SNILS"_qs, 300},
                       {u"search surname"_qs, 300},
                       {u"open case"_qs, 100},
                       {u"save event"_qs, 100}};

// The first three fields of /proc/loadavg are the averages over 1, 5 and 15 minutes; where the
// file can't be opened, a question mark is printed instead.
QString loadAverage() {
    QFile f(u"/proc/loadavg"_qs);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2)
                                       : u"?"_qs;
}

}  // namespace

int main(int argc, char** argv) {
    korvel::prepareProcess();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Many desks working at once against one server."_qs);
    parser.addHelpOption();
    const QCommandLineOption desksOption(u"desks"_qs, u"How many desks (default 50)."_qs, u"N"_qs,
                                         u"50"_qs);
    const QCommandLineOption secondsOption(u"seconds"_qs, u"How long the day is (default 120)."_qs,
                                           u"S"_qs, u"120"_qs);
    const QCommandLineOption thinkOption(
        u"think-ms"_qs, u"The mean pause between two steps of a desk (default 5000)."_qs, u"MS"_qs,
        u"5000"_qs);
    const QCommandLineOption poolerOption(u"pooler"_qs, u"Through a pgbouncer in session mode."_qs);
    parser.addOptions({desksOption, secondsOption, thinkOption, poolerOption});
    parser.process(app);
    const int desks = parser.value(desksOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    const int thinkMs = parser.value(thinkOption).toInt();
    const bool pooled = parser.isSet(poolerOption);
    // toInt() gives 0 for text that is no number, so a mistyped --desks or --seconds ends here
    // too. Exit code 2 tells wrong arguments from a missed goal, which is 1.
    if (desks < 1 || desks > kLogins || seconds < 10 || thinkMs < 0) {
        out << "bench_desks: --desks 1.." << kLogins << ", --seconds 10 or more\n";
        return 2;
    }
    try {
        TestDatabase db(TestDatabase::Content::Seeded, u"desks"_qs);
        const int maxConnections = db.scalar(u"show max_connections"_qs).toInt();
        // Checked before the fill, so that a server set too low is reported at once. The 15 on top
        // leave room for connections that aren't desks, such as the load sampler's: 50 desks need
        // 65.
        if (maxConnections < desks + 15)
            throw std::runtime_error(
                QStringLiteral("max_connections is %1; %2 desks need %3 or more (ALTER SYSTEM SET "
                               "max_connections = …, then restart the cluster)")
                    .arg(maxConnections)
                    .arg(desks)
                    .arg(desks + 15)
                    .toStdString());
        QElapsedTimer fill;
        fill.start();
        // Runs before the timing lock is taken, as fills may overlap with other benchmarks. The
        // DESK logins and the rows they work on come from here.
        db.exec(desksFillSql(kIpras, kOrganisations, kLogins, kReviewerEvery));
        out << u"Database %1: %2 IPRAs, %3 of them distributed over %4 organisations, %5 "
               "events; filled in %6 s\n"_qs.arg(db.name())
                   .arg(db.count(u"prg"_qs))
                   .arg(db.scalar(u"select count(*) from k_ipra_mo where resp_mo_id > 1000"_qs)
                            .toInt())
                   .arg(kOrganisations)
                   .arg(db.count(u"k_evdt"_qs))
                   .arg(double(fill.elapsed()) / 1000, 0, 'f', 0);
        const QString version =
            db.scalar(u"select left(val, 7) from k_vars where name = 'AppVer'"_qs).toString();

        std::unique_ptr<Pooler> pooler;
        // Every desk connects with this one shared account; the personal login follows in
        // attemptLogin.
        ConnectionSettings settings = db.deskSettings(SignInMode::Shared);
        if (pooled) {
            // A desk keeps its server session all day in session mode: one for each.
            qputenv("KORVEL_POOLER_MAX_CLIENTS", QByteArray::number(desks + 50));
            // Both sizes are set before the Pooler is constructed. For 50 desks they are 100
            // clients and 60 server sessions, so no desk has to wait for another to give up its
            // session.
            qputenv("KORVEL_POOLER_POOL_SIZE", QByteArray::number(desks + 10));
            pooler = std::make_unique<Pooler>(Pooler::Mode::Session);
            // Only the desks are rerouted; the load sampler below still uses db.settings().
            settings = pooler->through(settings);
        }
        // Shows the fill's figures now, before the wait for the lock and the long silent run.
        out.flush();

        // Held to the end of the try block, so the load average is read and the whole day is timed
        // with the lock in hand.
        const BenchLock lock;
        const QString loadBefore = loadAverage();
        Latencies latencies;
        // Sampling starts in the constructor, on a thread of its own, so the desks' sign-ins are
        // part of the load.
        ServerLoad server(db.settings());
        QElapsedTimer clock;
        clock.start();
        // Desks come in over the first pause or so, as people arriving in the morning.
        const qint64 arrivalMs = std::max(thinkMs * 2, 5000);
        // The day is counted from the end of the arrivals. With the defaults the arrivals take 10
        // s and the desks stop at 130 s, so the first desk works up to 10 s longer than --seconds
        // says.
        const qint64 endMs = arrivalMs + qint64(seconds) * 1000;
        std::vector<std::thread> threads;
        threads.reserve(size_t(desks));
        for (int i = 1; i <= desks; ++i) {
            DeskPlan plan;
            plan.settings = settings;
            plan.login = u"DESK%1"_qs.arg(i);
            plan.password = u"DEMO0"_qs;
            plan.version = version;
            plan.thinkMs = thinkMs;
            // Spreads the starts evenly: with 10,000 ms and 50 desks, DESK1 starts at 0, DESK2 at
            // 200 and DESK50 at 9,800 ms.
            plan.startMs = arrivalMs * (i - 1) / desks;
            plan.endMs = endMs;
            // Differs from desk to desk, so they don't move in step, yet is the same in every run,
            // so a desk's sequence of random draws repeats.
            plan.seed = quint32(i * 7919);
            // The plan is captured by value because it dies with this loop pass. The clock and the
            // latencies are shared by reference and outlive the threads, which are joined below.
            threads.emplace_back([plan, &clock, &latencies] { RunDesk(plan, clock, latencies); });
        }
        for (std::thread& t : threads)
            t.join();
        // Includes the arrivals and any step still running at the end of the day, so the actions
        // per second below are averaged over all of it.
        const double wallSeconds = double(clock.elapsed()) / 1000;
        // Joins the sampling thread; its figures are complete only after this and must not be read
        // earlier.
        server.stop();

        out << u"\n%1 desks %2, a day of %3 s after %4 s of arrivals, a pause of %5 ms ± 50%, "
               "load average before %6, after %7\n\n"_qs.arg(desks)
                   .arg(pooled ? u"through pgbouncer (session mode)"_qs : u"direct"_qs)
                   .arg(seconds)
                   .arg(double(arrivalMs) / 1000, 0, 'f', 0)
                   .arg(thinkMs)
                   .arg(loadBefore, loadAverage());
        out << u"| action | n | p50 ms | p95 ms | p99 ms | max ms | errors |\n|---|---|---|---|---|---|---|\n"_qs;
        int actions = 0;
        for (const QString& a : latencies.actions()) {
            const Latencies::Figures f = latencies.of(a);
            // Counts recorded times only; a failed action appears in the errors column and not in
            // n.
            actions += f.count;
            out << u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n"_qs.arg(a)
                       .arg(f.count)
                       .arg(f.p50, 0, 'f', 1)
                       .arg(f.p95, 0, 'f', 1)
                       .arg(f.p99, 0, 'f', 1)
                       .arg(f.max, 0, 'f', 0)
                       .arg(f.errors);
        }
        out << u"\nActions: %1 (%2 a second). Server: %3 cores busy on average (of %4), client "
               "connections at most %5 (mean %6), running a statement at most %7.\n"_qs.arg(actions)
                   .arg(double(actions) / wallSeconds, 0, 'f', 1)
                   .arg(server.cpuCores(), 0, 'f', 2)
                   .arg(std::thread::hardware_concurrency())
                   .arg(server.maxConnections())
                   .arg(server.meanConnections(), 0, 'f', 0)
                   .arg(server.maxActive());
        // An error in any action fails the run, even in one that has no goal of its own, such as a
        // report.
        bool met = latencies.errors() == 0;
        out << u"errors: %1 (goal 0)\n"_qs.arg(latencies.errors());
        for (const QString& e : latencies.firstErrors())
            out << u"  "_qs << e << '\n';
        for (const Goal& g : kGoals) {
            const Latencies::Figures f = latencies.of(g.action);
            // An action that never succeeded has a p95 of 0, which would pass as fast; the count
            // makes it a miss.
            const bool ok = f.count > 0 && f.p95 < g.p95Ms;
            met &= ok;
            out << u"%1: p95 %2 ms, goal < %3 ms: %4\n"_qs.arg(g.action)
                       .arg(f.p95, 0, 'f', 1)
                       .arg(g.p95Ms)
                       .arg(ok ? u"met"_qs : u"missed"_qs);
        }
        // A script can rely on the exit code: 0 only when there were no errors and every goal was
        // met.
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        out << "bench_desks: " << e.what() << '\n';
        return 1;
    }
}
