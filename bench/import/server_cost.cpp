/*
 * Measures how much server time an import spends in database functions, by running the import
 * program on a fresh seeded database in each round. PrintServerCost turns function tracking on,
 * runs the import, checks its row count and has costs() read the server's counters as means per
 * file. The printed breakdown comes whole from the round with the lowest store time, not from an
 * average of rounds.
 */
#include "server_cost.h"

#include "child_process.h"
#include "harness/test_database.h"

#include <QTextStream>
#include <map>

namespace korvel::bench {

using korvel::test::TestDatabase;

namespace {

// Means per file. The server's total time includes the functions called from within; self time
// leaves them out.
struct FunctionCost {
    double calls = 0;  // a file
    double totalMs = 0;
    double selfMs = 0;
};

// The functions that keep figures, beside the store's own; all but the store run as
// triggers or under them.
bool keepsFigures(const QString& name) {
    return name.startsWith(u"korvel_tally"_qs) || name.startsWith(u"k_ipra_events"_qs);
}

std::map<QString, FunctionCost> costs(TestDatabase& db, int files) {
    std::map<QString, FunctionCost> out;
    // The import's backend has ended: its counts are in, read them in one pass.
    const QString rows = db.scalar(
                               u"select string_agg(funcname || ' ' || calls || ' ' || total_time "
                               u"|| ' ' || self_time, "
                               "';') from pg_stat_user_functions"_qs)
                             .toString();
    for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u' ');
        // With 100 files, "f 150 250 40" becomes 1.5 calls, 2.5 ms in all and 0.4 ms of its own.
        out[f[0]] = {f[1].toDouble() / files, f[2].toDouble() / files, f[3].toDouble() / files};
    }
    return out;
}

}  // namespace

int PrintServerCost(const QString& folder, int files, int rounds) {
    QTextStream out(stdout);
    std::map<QString, FunctionCost> best;
    double bestStore = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        TestDatabase db(TestDatabase::Content::Seeded, u"benchsrv%1r%2"_qs.arg(files).arg(round));
        // The setting reaches only sessions opened after it, so it must come before the import
        // connects.
        db.exec(u"alter database \"%1\" set track_functions = 'all'"_qs.arg(db.name()));
        const AsSharedAccount desk;
        const ChildRun run = RunChild(
            QStringLiteral(KORVEL_PROGRAM),
            {u"import"_qs, folder, u"--dsn"_qs, db.settings().dataSource, u"--jobs"_qs, u"1"_qs},
            true);
        // The figures are divided by `files`, so a run that stored another number of programmes
        // would give false means.
        if (run.exitCode != 0 || db.count(u"prg"_qs) != files)
            return 1;
        std::map<QString, FunctionCost> c = costs(db, files);
        const double store = c[u"korvel_store_ipra"_qs].totalMs;
        out << "  round " << round << ": korvel_store_ipra " << QString::number(store, 'f', 3)
            << " ms a file\n";
        // The lookup above yields 0 when the store function has no counters; such a round must not
        // win as the fastest.
        if (store > 0 && store < bestStore) {
            bestStore = store;
            best = c;
        }
    }
    out << "\nserver time a new file (" << files << " files, --jobs 1, best of " << rounds << ")\n";
    out << "  korvel_store_ipra, in all: " << QString::number(bestStore, 'f', 3) << " ms\n";
    double keptCalls = 0;
    double keptMs = 0;
    for (const auto& [name, c] : best) {
        if (!keepsFigures(name) && name != u"korvel_audit_row"_qs && name != u"k_touch_udt"_qs)
            continue;
        out << "  " << name << ": " << QString::number(c.calls, 'f', 2) << " calls, "
            << QString::number(c.selfMs, 'f', 3) << " ms of its own\n";
        // The audit and touch functions are printed but stay out of this sum. Adding self times
        // avoids counting nested calls twice: a function with 2 ms of its own calling one of 3 ms
        // gives 5, where total times would give 8.
        if (keepsFigures(name)) {
            keptMs += c.selfMs;
            keptCalls += c.calls;
        }
    }
    out << "  the kept figures in all: " << QString::number(keptCalls, 'f', 2) << " calls, "
        << QString::number(keptMs, 'f', 3) << " ms\n";
    out.flush();
    return 0;
}

}  // namespace korvel::bench
