#include "measured_runs.h"

#include "data/connection.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/collect_xml_files.h"
#include "import/ipra_apply.h"
#include "import/storable_check.h"
#include "store/statement_store.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <optional>

namespace korvel::bench {
namespace {

using korvel::test::TestDatabase;

// Keeps nothing: the log of a 5,000-file run must not count as the run's memory.
class QuietReport : public RunReport {
  public:
    void log(const QString&) override {}
    void progress(int, int) override {}
    void message(const QString& text) override { messages.append(text); }
    QStringList messages;
};

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// Transactions the server has counted for the database. The program's own backend reports
// its counts when it goes idle; it is told to do so at once.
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

double roundTrip(bool inTransaction) {
    constexpr int kRuns = 2000;
    std::optional<Transaction> transaction;
    if (inTransaction)
        transaction.emplace(dm->conPg);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRuns; ++i)
        test::FindProgramme(u"00000000-0000-0000-0000-%1"_qs.arg(i, 12, 10, QChar(u'0')));
    const double s = seconds(t) / kRuns;
    if (transaction)
        transaction->commit();
    return s;
}

// The store's statements one by one (the tests' measure, store/statement_store.h), each
// committing on its own.
int importLiterally(const QString& folder, QuietReport& report) {
    int added = 0;
    for (const QString& path : XmlFileList(folder, report).toStringList()) {
        TPRG record;
        if (ReadIpraRecord(path, record).isRead() && WhyNotStorable(record).isEmpty())
            test::StoreByStatements(record, added);
    }
    return added;
}

}  // namespace

int RunMeasured(const QString& kind, const QString& folder) {
    if (kind != u"literal"_qs)
        return 2;
    TestDatabase db(TestDatabase::Content::Empty, u"bench_literal"_qs);
    Tdm module(db.settings());
    QTextStream out(stdout);
    QuietReport report;
    const qint64 commits = serverCommits(db);
    QElapsedTimer t;
    t.start();
    const int added = importLiterally(folder, report);
    out << "literalSeconds=" << seconds(t) << " added=" << added;
    out << " statements=" << serverCommits(db) - commits - 1;
    out << " rtTx=" << roundTrip(true) << " rtAuto=" << roundTrip(false);
    out << " rows=" << db.count(u"prg"_qs) << Qt::endl;
    return report.messages.isEmpty() ? 0 : 1;
}

}  // namespace korvel::bench
