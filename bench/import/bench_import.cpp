// Import speed of the program itself, on databases of its own.
//
//   bench_import [N ...]              (default: 1000 5000)
//   bench_import --server N           (the server's time a new file, by function)
//   bench_import --parallel [N ...]   (default: 1000 20000; see measureParallel)
//
// For each N: writes N generated IPRA files (about 10 KB each) and times their parse alone.
// Then, three times over: runs "korvel import FOLDER --jobs 1" (the program, as a scheduler
// runs it: one request a file) into a fresh database made from the template korvel_seeded
// of the cluster scripts/db-start.sh runs (source its env.sh first; start it with --durable,
// so that a commit waits for the disk as on a production server), then again for the
// re-import (every file unchanged), "--jobs 8" into another fresh database, psql sending
// the same rows as one statement a file (the floor, see psql_floor.h), and the store's
// statements one by one, each committing on its own (see measured_runs.h). The best of each figure
// is kept, so that a passing load elsewhere on the machine weighs less. Prints the figures and
// checks the targets; the exit status is 0 when all are met.
#include "child_process.h"
#include "common/bench_lock.h"
#include "harness/test_database.h"
#include "import/ipra_apply.h"
#include "measured_runs.h"
#include "psql_floor.h"
#include "server_cost.h"
#include "support/ipra_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <vector>

using namespace korvel;
using namespace korvel::bench;
using korvel::test::TestDatabase;

namespace {

QTextStream out(stdout);
constexpr int kRounds = 3;

struct Figures {
    int files = 0;
    double parseSeconds = 0;
    double roundTripTx = 1e9;      // seconds, one prepared statement inside a transaction
    double roundTripAuto = 1e9;    // the same, committing on its own
    double newSeconds = 1e9;       // --jobs 1
    double parallelSeconds = 1e9;  // --jobs 8, into a database of its own
    double reSeconds = 1e9;        // every file unchanged, --jobs 8
    double psqlSeconds = 1e9;      // the floor: psql, one statement a file
    double literalSeconds = 1e9;
    double statementsPerFile = 0;    // counted by the server in the literal run
    double transactionsPerFile = 0;  // counted by the server in the new import
    qint64 peakKiB = 0;              // of the new import's process
    qint64 parallelPeakKiB = 0;      // of the --jobs 8 import's
};

QHash<QString, double> figuresOf(const QByteArray& line) {
    QHash<QString, double> figures;
    for (const QString& pair : QString::fromLatin1(line).simplified().split(u' '))
        figures.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toDouble());
    return figures;
}

// The server counts a backend's transactions when it ends: waits until the count settles.
qint64 settledCommits(TestDatabase& db) {
    const QString sql =
        u"select xact_commit from pg_stat_database where datname = current_database()"_qs;
    qint64 last = -1;
    for (int i = 0; i < 40; ++i) {
        const qint64 now = db.scalar(sql).toLongLong();
        if (now == last)
            return now;
        last = now;
        QThread::msleep(100);
    }
    return last;
}

// The settings file of the runs (none).
QString noSettings;

ChildRun korvelImport(const QString& folder, const TestDatabase& db, bool quiet = false,
                      int jobs = 1, const QString& settings = noSettings) {
    qputenv("KORVEL_SETTINGS", settings.toLocal8Bit());
    const AsSharedAccount desk;
    const ChildRun run = RunChild(QStringLiteral(KORVEL_PROGRAM),
                                  {u"import"_qs, folder, u"--dsn"_qs, db.settings().dataSource,
                                   u"--jobs"_qs, QString::number(jobs)},
                                  quiet);
    qputenv("KORVEL_SETTINGS", noSettings.toLocal8Bit());
    if (run.exitCode != 0)
        qFatal("korvel import failed (%d)", run.exitCode);
    return run;
}

// n generated IPRAs of 1 to 40 events into `folder`; a short write ends the run.
QStringList writeFolder(const QString& folder, int n) {
    const QStringList files = WriteIpraFolder(folder, n, {1, 40});
    if (files.size() != n)
        qFatal("cannot write the files");
    return files;
}

double parseAll(const QStringList& files) {
    QElapsedTimer t;
    t.start();
    for (const QString& path : files) {
        TPRG record;
        if (!ReadIpraRecord(path, record).isRead())
            qFatal("not read: %s", qPrintable(path));
    }
    return double(t.nsecsElapsed()) / 1e9;
}

Figures measure(int n, const QString& root) {
    Figures f;
    f.files = n;
    const QString folder = root + u"/n"_qs + QString::number(n);
    out << n << " files: writing, parsing..." << Qt::endl;
    const QStringList files = writeFolder(folder, n);
    const QString empty = root + u"/empty"_qs;
    QDir().mkpath(empty);
    parseAll(files);  // every run reads the files from the page cache alike
    f.parseSeconds = parseAll(files);
    const QString script = root + u"/floor%1.sql"_qs.arg(n);
    WritePsqlFloorScript(files, script);
    for (int round = 1; round <= kRounds; ++round) {
        out << n << " files: round " << round << " of " << kRounds << "..." << Qt::endl;
        // Seeded: the import signs in as one of its logins.
        TestDatabase db(TestDatabase::Content::Seeded, u"bench%1r%2"_qs.arg(n).arg(round));
        // What a run costs the server without files (connecting), to take off the count.
        const qint64 before = settledCommits(db);
        korvelImport(empty, db, true);  // "no files found" is expected here
        const qint64 commits = settledCommits(db);
        const ChildRun first = korvelImport(folder, db);
        f.transactionsPerFile = double(settledCommits(db) - commits - (commits - before)) / n;
        if (db.count(u"prg"_qs) != n)
            qFatal("korvel import did not store every file");
        f.newSeconds = std::min(f.newSeconds, first.seconds);
        f.peakKiB = std::max(f.peakKiB, first.peakKiB);
        // Every file is stored already: the ledger passes each over after hashing it.
        f.reSeconds = std::min(f.reSeconds, korvelImport(folder, db, false, 8).seconds);
        {
            TestDatabase other(TestDatabase::Content::Seeded, u"bench%1r%2j8"_qs.arg(n).arg(round));
            const ChildRun parallel = korvelImport(folder, other, false, 8);
            if (other.count(u"prg"_qs) != n)
                qFatal("korvel import --jobs 8 did not store every file");
            f.parallelSeconds = std::min(f.parallelSeconds, parallel.seconds);
            f.parallelPeakKiB = std::max(f.parallelPeakKiB, parallel.peakKiB);
        }
        {
            TestDatabase other(TestDatabase::Content::Seeded,
                               u"bench%1r%2psql"_qs.arg(n).arg(round));
            const ChildRun psql = RunPsqlScript(script, other.name(), u"ADMIN"_qs, u"DEMO10"_qs);
            if (psql.exitCode != 0 || other.count(u"prg"_qs) != n ||
                other.count(u"k_import_file"_qs) != n)
                qFatal("the psql floor did not store every file");
            f.psqlSeconds = std::min(f.psqlSeconds, psql.seconds);
        }

        const ChildRun literal =
            RunChild(QCoreApplication::applicationFilePath(), {kRunOption, u"literal"_qs, folder});
        QHash<QString, double> figures = figuresOf(literal.output);
        if (literal.exitCode != 0 || figures[u"added"_qs] != n || figures[u"rows"_qs] != n)
            qFatal("the literal run failed");
        f.literalSeconds = std::min(f.literalSeconds, figures[u"literalSeconds"_qs]);
        f.statementsPerFile = figures[u"statements"_qs] / n;
        f.roundTripTx = std::min(f.roundTripTx, figures[u"rtTx"_qs]);
        f.roundTripAuto = std::min(f.roundTripAuto, figures[u"rtAuto"_qs]);
    }
    return f;
}

bool target(const char* what, double value, const char* relation, double limit, bool met);

// The figures of a desk's scheduled run, in one round: "--jobs 8" signed in as the level-8
// login (every statement under the row-level security), against psql sending the same rows
// from eight sessions at once as the same login, into fresh databases; the re-read of the
// same files; "--jobs 1" against one psql session. Both imports' peak memory.
struct ParallelFigures {
    int files = 0;
    double jobs8 = 0, floor8 = 0, reread = 0, jobs1 = 0, floor1 = 0;
    qint64 peak8KiB = 0, peak1KiB = 0;
};

ParallelFigures measureParallel(int n, const QString& root) {
    ParallelFigures f;
    f.files = n;
    const QString folder = root + u"/p"_qs + QString::number(n);
    out << n << " files: writing..." << Qt::endl;
    const QStringList files = writeFolder(folder, n);
    const QStringList eight = WritePsqlFloorScripts(files, 8, root + u"/floor8-%1.sql"_qs.arg(n));
    const QString one = root + u"/floor1-%1.sql"_qs.arg(n);
    WritePsqlFloorScript(files, one);
    parseAll(files);  // into the page cache
    const auto check = [n](TestDatabase& db, const char* what) {
        if (db.count(u"prg"_qs) != n)
            qFatal("%s did not store every file", what);
    };
    {
        TestDatabase db(TestDatabase::Content::Seeded, u"par%1j8"_qs.arg(n));
        const ChildRun run = korvelImport(folder, db, false, 8);
        check(db, "korvel import --jobs 8");
        f.jobs8 = run.seconds;
        f.peak8KiB = run.peakKiB;
        f.reread = korvelImport(folder, db, false, 8).seconds;
    }
    {
        TestDatabase db(TestDatabase::Content::Seeded, u"par%1f8"_qs.arg(n));
        const ChildRun run = RunPsqlScriptsAtOnce(eight, db.name(), u"REVIEW"_qs, u"DEMO8"_qs);
        if (run.exitCode != 0)
            qFatal("the eight-session psql floor failed");
        check(db, "the eight-session psql floor");
        f.floor8 = run.seconds;
    }
    {
        TestDatabase db(TestDatabase::Content::Seeded, u"par%1j1"_qs.arg(n));
        const ChildRun run = korvelImport(folder, db, false, 1);
        check(db, "korvel import --jobs 1");
        f.jobs1 = run.seconds;
        f.peak1KiB = run.peakKiB;
    }
    {
        TestDatabase db(TestDatabase::Content::Seeded, u"par%1f1"_qs.arg(n));
        const ChildRun run = RunPsqlScript(one, db.name(), u"REVIEW"_qs, u"DEMO8"_qs);
        if (run.exitCode != 0)
            qFatal("the psql floor failed");
        check(db, "the psql floor");
        f.floor1 = run.seconds;
    }
    QDir(folder).removeRecursively();
    return f;
}

int runParallelFigures(const std::vector<int>& sizes, const QString& root) {
    qputenv("KORVEL_LOGIN", "REVIEW");
    qputenv("KORVEL_LOGIN_PASSWORD", "DEMO8");
    std::vector<ParallelFigures> all;
    for (int n : sizes)
        all.push_back(measureParallel(n, root));
    const auto rate = [](int n, double s) {
        return QString::number(n / s, 'f', 0) + u" files/s ("_qs + QString::number(s, 'f', 2) +
               u" s)"_qs;
    };
    for (const ParallelFigures& f : all) {
        out << "\n"
            << f.files << " files, level-8 login (one round)\n"
            << "  --jobs 8, new                 " << rate(f.files, f.jobs8) << "\n"
            << "  psql floor, eight sessions    " << rate(f.files, f.floor8) << "\n"
            << "  re-read, unchanged, --jobs 8  " << rate(f.files, f.reread) << "\n"
            << "  --jobs 1, new                 " << rate(f.files, f.jobs1) << "\n"
            << "  psql floor, one session       " << rate(f.files, f.floor1) << "\n"
            << "  peak memory                   " << QString::number(f.peak8KiB / 1024.0, 'f', 1)
            << " MiB (--jobs 8), " << QString::number(f.peak1KiB / 1024.0, 'f', 1)
            << " MiB (--jobs 1)\n";
    }
    const ParallelFigures& large = all.back();
    const ParallelFigures& small = all.front();
    out << "\ntargets (" << large.files << " files)\n";
    bool met = true;
    met &= target("files/s with --jobs 8", large.files / large.jobs8, ">=", 4500,
                  large.files >= 4500 * large.jobs8);
    met &= target("--jobs 8 against the eight-session psql floor", large.floor8 / large.jobs8,
                  ">=", 1.0, large.floor8 >= large.jobs8);
    met &= target("--jobs 1 against the one-session psql floor", large.floor1 / large.jobs1,
                  ">=", 1.0, large.floor1 >= large.jobs1);
    met &= target("files/s re-reading unchanged files", large.files / large.reread, ">=", 30000,
                  large.files >= 30000 * large.reread);
    if (all.size() > 1) {
        const double ratio = double(large.peak8KiB) / double(small.peak8KiB);
        met &= target("peak memory with --jobs 8, largest over smallest run", ratio, "<=", 1.1,
                      ratio <= 1.1);
    }
    out.flush();
    return met ? 0 : 1;
}

void print(const Figures& f) {
    auto line = [](const char* what, const QString& value) {
        out << "  " << qSetFieldWidth(56) << Qt::left << what << qSetFieldWidth(0) << value << "\n";
    };
    const auto num = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    const auto rate = [&](double s) {
        return num(f.files / s, 0) + u" files/s ("_qs + num(s, 2) + u" s)"_qs;
    };
    out << "\n" << f.files << " files (best of " << kRounds << ")\n";
    line("new import, --jobs 1 (one request a file)", rate(f.newSeconds));
    line("psql floor: one statement and transaction a file", rate(f.psqlSeconds));
    line("new import, --jobs 8", rate(f.parallelSeconds));
    line("re-import, every file unchanged, --jobs 8", rate(f.reSeconds));
    line("new import, each statement committing alone", rate(f.literalSeconds));
    line("parse only", num(f.parseSeconds, 2) + u" s, "_qs +
                           num(f.parseSeconds / f.files * 1e6, 0) + u" µs a file"_qs);
    line("SQL statements per file, as written (literal run)", num(f.statementsPerFile, 2));
    line("transactions per file (new import)", num(f.transactionsPerFile, 2));
    line("round trip, one prepared statement",
         num(f.roundTripTx * 1e6, 0) + u" µs in a transaction, "_qs +
             num(f.roundTripAuto * 1e6, 0) + u" µs committing alone"_qs);
    // The import sends some statements together and leaves out finds its own writes
    // answer, so a file can cost less than its statements one round trip each.
    line("new import less parse, per file",
         num((f.newSeconds - f.parseSeconds) / f.files * 1e6, 0) + u" µs, against "_qs +
             num(f.statementsPerFile * f.roundTripTx * 1e6, 0) +
             u" µs for its statements one round trip each"_qs);
    line("peak memory of korvel import", num(f.peakKiB / 1024.0, 1) + u" MiB (--jobs 1), "_qs +
                                             num(f.parallelPeakKiB / 1024.0, 1) +
                                             u" MiB (--jobs 8)"_qs);
}

bool target(const char* what, double value, const char* relation, double limit, bool met) {
    out << "  " << (met ? "met    " : "MISSED ") << what << ": " << QString::number(value, 'f', 2)
        << " " << relation << " " << QString::number(limit, 'f', 2) << "\n";
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == kRunOption)
        return RunMeasured(arguments[2], arguments[3]);
    // --server N: only what the server spends on each of N new files, by function.
    const bool serverOnly = arguments.size() == 3 && arguments[1] == u"--server"_qs;
    std::vector<int> sizes;
    const bool parallel = arguments.value(1) == u"--parallel"_qs;
    for (const QString& a : arguments.mid(serverOnly || parallel ? 2 : 1)) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n <= 0) {
            QTextStream(stderr)
                << "usage: bench_import [N ...] | --server N | --parallel [N ...]\n";
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty())
        sizes = parallel ? std::vector<int>{1000, 20000} : std::vector<int>{1000, 5000};
    try {
        TestDatabase::requireEnvironment();
        TestDatabase probe(TestDatabase::Content::Empty, u"benchcfg"_qs);
        out << "server: fsync " << probe.scalar(u"select current_setting('fsync')"_qs).toString()
            << ", synchronous_commit "
            << probe.scalar(u"select current_setting('synchronous_commit')"_qs).toString() << "\n";
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 2;
    }

    // No settings file of the user's: the connection comes with --dsn and the environment.
    QTemporaryDir root;
    noSettings = root.path() + u"/none.ini"_qs;
    qputenv("KORVEL_SETTINGS", noSettings.toLocal8Bit());
    const BenchLock timing;  // no other benchmark times while this one does
    if (parallel)
        return runParallelFigures(sizes, root.path());
    // The import signs in as the demo data's level-10 login.
    qputenv("KORVEL_LOGIN", "ADMIN");
    qputenv("KORVEL_LOGIN_PASSWORD", "DEMO10");
    if (serverOnly) {
        const QString folder = root.path() + u"/server"_qs;
        writeFolder(folder, sizes.front());
        return PrintServerCost(folder, sizes.front(), kRounds);
    }
    std::vector<Figures> all;
    for (int n : sizes)
        all.push_back(measure(n, root.path()));
    for (const Figures& f : all)
        print(f);

    const Figures& large = all.back();
    const Figures& small = all.front();
    out << "\ntargets (" << large.files << " files)\n";
    bool met = true;
    const double floor =
        large.statementsPerFile * large.files * large.roundTripTx + large.parseSeconds;
    met &= target("new import time / (statements x round trip + parse)", large.newSeconds / floor,
                  "<=", 1.3, large.newSeconds <= 1.3 * floor);
    met &= target("files/s against each statement committing on its own",
                  large.literalSeconds / large.newSeconds, ">=", 2.5,
                  large.literalSeconds >= 2.5 * large.newSeconds);
    met &= target("files/s against the psql floor (one request and transaction a file)",
                  large.psqlSeconds / large.newSeconds, ">=", 0.8,
                  large.psqlSeconds >= 0.8 * large.newSeconds);
    met &= target("files/s with --jobs 8", large.files / large.parallelSeconds, ">=", 3000,
                  large.files >= 3000 * large.parallelSeconds);
    met &= target("files/s re-reading unchanged files", large.files / large.reSeconds, ">=", 5000,
                  large.files >= 5000 * large.reSeconds);
    met &= target("peak memory with --jobs 8, MiB", large.parallelPeakKiB / 1024.0, "<=", 150,
                  large.parallelPeakKiB <= 150 * 1024);
    if (all.size() > 1) {
        const double ratio = double(large.peakKiB) / double(small.peakKiB);
        met &= target("peak memory, largest over smallest run", ratio, "<=", 1.1, ratio <= 1.1);
        const double parallelRatio = double(large.parallelPeakKiB) / double(small.parallelPeakKiB);
        met &= target("peak memory with --jobs 8, largest over smallest run", parallelRatio,
                      "<=", 1.1, parallelRatio <= 1.1);
    }
    out.flush();
    return met ? 0 : 1;
}
