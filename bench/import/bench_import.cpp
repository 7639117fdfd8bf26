// Import speed through the program's own code path, on databases of its own.
//
//   bench_import [N ...]        (default: 1000 5000)
//
// For each N: writes N generated IPRA files (about 10 KB each) and creates empty databases
// from the template korvel_empty of the cluster scripts/db-start.sh runs (source its env.sh
// first). Then, in turns of 100 files so that the rest of the machine's load weighs on all
// alike: the parse alone, the import into one empty database, the same import with every
// statement committing on its own into another, and the round trip of one prepared
// statement. Then the re-import of the folder, and one whole-folder import as the page or
// the command line runs it, in a process of its own, for its time and peak memory. Prints the
// figures and checks the targets; the exit status is 0 when all are met.
#include "data/connection.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/collect_xml_files.h"
#include "import/import_run.h"
#include "import/ipra_apply.h"
#include "import/storable_check.h"
#include "peak_memory.h"
#include "support/ipra_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <vector>

using namespace korvel;
using korvel::test::TestDatabase;
using namespace korvel::bench;

namespace {

QTextStream out(stdout);

// Keeps nothing: the log of a 5,000-file run must not count as the run's memory.
class QuietReport : public RunReport {
  public:
    void log(const QString&) override { ++lines; }
    void progress(int, int) override {}
    void message(const QString& text) override { messages.append(text); }
    int lines = 0;
    QStringList messages;
};

struct Figures {
    int files = 0;
    double parseSeconds = 0;
    double roundTripTx = 0;    // seconds, one prepared statement inside a transaction
    double roundTripAuto = 0;  // the same, committing on its own
    double newSeconds = 0;
    double reSeconds = 0;
    double literalSeconds = 0;
    double statementsPerFile = 0;    // counted by the server in the literal run
    double transactionsPerFile = 0;  // counted by the server in the new import
    double wholeSeconds = 0;         // the whole folder in one run, alone
    qint64 peakNewKiB = 0;           // during that run
    int added = 0;
};

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// Transactions the server has counted for the database so far. The program's own backend
// reports its counts when it goes idle; it is told to do so at once.
qint64 serverCommits(TestDatabase& db) {
    dm->adoqTmp.setSql(u"select pg_stat_force_next_flush()::text"_qs);  // no void column
    dm->adoqTmp.open();
    dm->adoqTmp.close();
    return db
        .scalar(
            u"select xact_commit from pg_stat_database where datname = "
            "current_database()"_qs)
        .toLongLong();
}

double roundTrip(bool inTransaction, int runs) {
    std::optional<Transaction> transaction;
    if (inTransaction)
        transaction.emplace(dm->conPg);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        TPRG::FindByMseId(u"00000000-0000-0000-0000-%1"_qs.arg(i, 12, 10, QChar(u'0')));
    }
    const double s = seconds(t);
    if (transaction)
        transaction->commit();
    return s;
}

double parseAll(const QStringList& files) {
    QElapsedTimer t;
    t.start();
    for (const QString& path : files) {
        TPRG record;
        if (!ReadIpraRecord(path, record).isRead())
            qFatal("not read: %s", qPrintable(path));
    }
    return seconds(t);
}

RunOutcome importList(const QStringList& files, QuietReport& report) {
    return RunImportCommand(report, [&] { return std::optional<QStringList>(files); }, {});
}

// The import without its transaction per file: the same steps, each statement committing
// on its own.
void importLiterally(const QStringList& files) {
    int added = 0;
    for (const QString& path : files) {
        TPRG record;
        if (ReadIpraRecord(path, record).isRead() && WhyNotStorable(record).isEmpty())
            record.Save(added);
    }
}

// One database with the program's data module on it; `use()` makes it the one the code
// path runs on.
struct Target {
    explicit Target(const QString& tag)
        : db(TestDatabase::Content::Empty, tag), module(db.settings()) {}
    void use() { dm = &module; }
    TestDatabase db;
    Tdm module;
};

const QString kWholeRun = u"--whole-run"_qs;

// bench_import --whole-run FOLDER: the import of FOLDER into an empty database; prints the
// seconds it took, the files stored and the process's peak memory in KiB.
int runWhole(const QString& folder) {
    TestDatabase db(TestDatabase::Content::Empty, u"benchwhole"_qs);
    Tdm module(db.settings());
    QuietReport report;
    QElapsedTimer t;
    t.start();
    const RunOutcome outcome = RunImportCommand(
        report, [&] { return std::optional<QStringList>(XmlFileList(folder, report)); }, {});
    out << seconds(t) << " " << outcome.added << " " << PeakResidentKiB() << Qt::endl;
    return report.messages.isEmpty() ? 0 : 1;
}

void wholeRun(const QString& folder, Figures& f) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {kWholeRun, folder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the whole-folder run failed");
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    if (figures.size() != 3 || figures[1].toInt() != f.files)
        qFatal("the whole-folder run did not store every file");
    f.wholeSeconds = figures[0].toDouble();
    f.peakNewKiB = figures[2].trimmed().toLongLong();
}

Figures measure(int n, const QString& root) {
    Figures f;
    f.files = n;
    const QString folder = root + u"/n"_qs + QString::number(n);
    out << "\n" << n << " files: writing..." << Qt::endl;
    if (WriteIpraFolder(folder, n, {1, 40}).size() != n)
        qFatal("cannot write the files");
    QuietReport listing;
    QElapsedTimer t;
    t.start();
    const QStringList files = XmlFileList(folder, listing);
    const double collectSeconds = seconds(t);
    parseAll(files);  // every phase reads the files from the page cache alike

    // The phases to compare run in turns, a slice of files each, so that whatever else the
    // machine does weighs on all of them alike.
    Target fresh(u"bench%1new"_qs.arg(n)), literal(u"bench%1lit"_qs.arg(n)),
        probe(u"bench%1rt"_qs.arg(n));  // the round trips' own, so that no count mixes them
    constexpr int kSlice = 100;
    constexpr int kRoundTrips = 150;
    int roundTrips = 0;
    out << n << " files: new import, the same committing each statement, parse, round trips..."
        << Qt::endl;
    literal.use();
    const qint64 literalCommits = serverCommits(literal.db);
    fresh.use();
    const qint64 freshCommits = serverCommits(fresh.db);
    f.newSeconds = f.literalSeconds = collectSeconds;  // both list the folder first
    for (qsizetype from = 0; from < files.size(); from += kSlice) {
        const QStringList slice = files.mid(from, kSlice);
        f.parseSeconds += parseAll(slice);
        fresh.use();
        QuietReport report;
        t.restart();
        f.added += importList(slice, report).added;
        f.newSeconds += seconds(t);
        if (!report.messages.isEmpty())
            qFatal("%s", qPrintable(report.messages.join(u'\n')));
        literal.use();
        t.restart();
        importLiterally(slice);
        f.literalSeconds += seconds(t);
        probe.use();
        f.roundTripTx += roundTrip(true, kRoundTrips);
        f.roundTripAuto += roundTrip(false, kRoundTrips);
        roundTrips += kRoundTrips;
    }
    f.roundTripTx /= roundTrips;
    f.roundTripAuto /= roundTrips;
    fresh.use();
    f.transactionsPerFile = double(serverCommits(fresh.db) - freshCommits - 1) / n;
    literal.use();
    f.statementsPerFile = double(serverCommits(literal.db) - literalCommits - 1) / n;

    out << n << " files: re-import..." << Qt::endl;
    fresh.use();
    QuietReport again;
    t.restart();
    importList(XmlFileList(folder, again), again);
    f.reSeconds = seconds(t);

    // One whole run as the page or the command line makes it, in a process of its own so
    // that its peak memory is its own.
    out << n << " files: new import of the whole folder in a process of its own..." << Qt::endl;
    wholeRun(folder, f);
    dm = nullptr;

    if (f.added != n || fresh.db.count(u"prg"_qs) != n || literal.db.count(u"prg"_qs) != n)
        qFatal("the imports did not store every file");
    return f;
}

void print(const Figures& f) {
    auto line = [](const char* what, const QString& value) {
        out << "  " << qSetFieldWidth(46) << Qt::left << what << qSetFieldWidth(0) << value << "\n";
    };
    const auto num = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    out << "\n" << f.files << " files\n";
    line("new import, files/s",
         num(f.files / f.newSeconds, 0) + u" ("_qs + num(f.newSeconds, 2) + u" s)"_qs);
    line("re-import, files/s",
         num(f.files / f.reSeconds, 0) + u" ("_qs + num(f.reSeconds, 2) + u" s)"_qs);
    line("new import, each statement committed, files/s",
         num(f.files / f.literalSeconds, 0) + u" ("_qs + num(f.literalSeconds, 2) + u" s)"_qs);
    line("parse only", num(f.parseSeconds, 2) + u" s ("_qs +
                           num(f.parseSeconds / f.files * 1e6, 0) + u" µs a file)"_qs);
    line("SQL statements per file (new import)", num(f.statementsPerFile, 2));
    line("transactions per file (new import)", num(f.transactionsPerFile, 2));
    line("round trip, prepared, in a transaction", num(f.roundTripTx * 1e6, 0) + u" µs"_qs);
    // Everything of the new import but the parse, spread over its statements (the store's,
    // and BEGIN and COMMIT of each file's transaction).
    line("new import less parse, per SQL statement",
         num((f.newSeconds - f.parseSeconds) /
                 (f.files * (f.statementsPerFile + 2 * f.transactionsPerFile)) * 1e6,
             0) +
             u" µs"_qs);
    line("round trip, prepared, committing alone", num(f.roundTripAuto * 1e6, 0) + u" µs"_qs);
    line("whole folder in one run, files/s",
         num(f.files / f.wholeSeconds, 0) + u" ("_qs + num(f.wholeSeconds, 2) + u" s)"_qs);
    line("peak memory of that process",
         QString::number(f.peakNewKiB / 1024.0, 'f', 1) + u" MiB"_qs);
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
    if (arguments.size() == 3 && arguments[1] == kWholeRun)
        return runWhole(arguments[2]);
    std::vector<int> sizes;
    for (const QString& a : arguments.mid(1)) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n <= 0) {
            QTextStream(stderr) << "usage: bench_import [N ...]\n";
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty())
        sizes = {1000, 5000};
    try {
        TestDatabase::requireEnvironment();
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 2;
    }
    {
        TestDatabase probe(TestDatabase::Content::Empty, u"benchcfg"_qs);
        out << "server: fsync " << probe.scalar(u"select current_setting('fsync')"_qs).toString()
            << ", synchronous_commit "
            << probe.scalar(u"select current_setting('synchronous_commit')"_qs).toString() << "\n";
    }

    QTemporaryDir root;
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
    if (all.size() > 1) {
        const double ratio = double(large.peakNewKiB) / double(small.peakNewKiB);
        met &= target("peak memory, largest over smallest run", ratio, "<=", 1.1, ratio <= 1.1);
    }
    out.flush();
    return met ? 0 : 1;
}
