// Import speed through the program's own code path, on databases of its own.
//
//   bench_import [N ...]        (default: 1000 5000)
//
// For each N: writes N generated IPRA files (about 10 KB each), times their parse alone,
// then runs, each in a process of its own on a fresh database made from the template
// korvel_empty of the cluster scripts/db-start.sh runs (source its env.sh first): the
// import with its re-import, and the same import with every statement committing on its
// own (see measured_runs.h). The two alternate, three times each, and the best of each
// figure is kept, so that a passing load elsewhere on the machine weighs less. Prints the
// figures and checks the targets; the exit status is 0 when all are met.
#include "harness/test_database.h"
#include "import/ipra_apply.h"
#include "measured_runs.h"
#include "support/ipra_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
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
    double roundTripTx = 1e9;    // seconds, one prepared statement inside a transaction
    double roundTripAuto = 1e9;  // the same, committing on its own
    double newSeconds = 1e9;
    double reSeconds = 1e9;
    double literalSeconds = 1e9;
    double statementsPerFile = 0;    // counted by the server in the literal run
    double transactionsPerFile = 0;  // counted by the server in the new import
    qint64 peakKiB = 0;              // the new import's process (with its re-import)
};

QHash<QString, double> measuredRun(const QString& kind, const QString& folder, int files) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {kRunOption, kind, folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(kind));
    QHash<QString, double> figures;
    for (const QString& pair :
         QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' '))
        figures.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toDouble());
    if (figures.value(u"added"_qs) != files || figures.value(u"rows"_qs) != files)
        qFatal("the %s run did not store every file", qPrintable(kind));
    return figures;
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
    const QStringList files = WriteIpraFolder(folder, n, {1, 40});
    if (files.size() != n)
        qFatal("cannot write the files");
    parseAll(files);  // every run reads the files from the page cache alike
    f.parseSeconds = parseAll(files);
    for (int round = 1; round <= kRounds; ++round) {
        out << n << " files: round " << round << " of " << kRounds << "..." << Qt::endl;
        const QHash<QString, double> fresh = measuredRun(u"new"_qs, folder, n);
        f.roundTripTx = std::min(f.roundTripTx, fresh[u"rtTx"_qs]);
        f.roundTripAuto = std::min(f.roundTripAuto, fresh[u"rtAuto"_qs]);
        f.newSeconds = std::min(f.newSeconds, fresh[u"newSeconds"_qs]);
        f.reSeconds = std::min(f.reSeconds, fresh[u"reSeconds"_qs]);
        f.transactionsPerFile = fresh[u"transactions"_qs] / n;
        f.peakKiB = std::max(f.peakKiB, qint64(fresh[u"peakKiB"_qs]));
        const QHash<QString, double> literal = measuredRun(u"literal"_qs, folder, n);
        f.literalSeconds = std::min(f.literalSeconds, literal[u"literalSeconds"_qs]);
        f.statementsPerFile = literal[u"statements"_qs] / n;
    }
    return f;
}

void print(const Figures& f) {
    auto line = [](const char* what, const QString& value) {
        out << "  " << qSetFieldWidth(48) << Qt::left << what << qSetFieldWidth(0) << value << "\n";
    };
    const auto num = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    const auto rate = [&](double s) {
        return num(f.files / s, 0) + u" files/s ("_qs + num(s, 2) + u" s)"_qs;
    };
    out << "\n" << f.files << " files (best of " << kRounds << ")\n";
    line("new import", rate(f.newSeconds));
    line("re-import", rate(f.reSeconds));
    line("new import, each statement committing alone", rate(f.literalSeconds));
    line("parse only", num(f.parseSeconds, 2) + u" s, "_qs +
                           num(f.parseSeconds / f.files * 1e6, 0) + u" µs a file"_qs);
    line("SQL statements per file (new import)", num(f.statementsPerFile, 2));
    line("transactions per file (new import)", num(f.transactionsPerFile, 2));
    line("round trip, one prepared statement",
         num(f.roundTripTx * 1e6, 0) + u" µs in a transaction, "_qs +
             num(f.roundTripAuto * 1e6, 0) + u" µs committing alone"_qs);
    // The new import but its parse, spread over all it sent: the store's statements and
    // BEGIN and COMMIT of each file.
    line("new import less parse, per statement sent",
         num((f.newSeconds - f.parseSeconds) /
                 (f.files * (f.statementsPerFile + 2 * f.transactionsPerFile)) * 1e6,
             0) +
             u" µs"_qs);
    line("peak memory (import and re-import)", num(f.peakKiB / 1024.0, 1) + u" MiB"_qs);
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
        TestDatabase probe(TestDatabase::Content::Empty, u"benchcfg"_qs);
        out << "server: fsync " << probe.scalar(u"select current_setting('fsync')"_qs).toString()
            << ", synchronous_commit "
            << probe.scalar(u"select current_setting('synchronous_commit')"_qs).toString() << "\n";
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 2;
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
        const double ratio = double(large.peakKiB) / double(small.peakKiB);
        met &= target("peak memory, largest over smallest run", ratio, "<=", 1.1, ratio <= 1.1);
    }
    out.flush();
    return met ? 0 : 1;
}
