/*
 * Writes one run's rows into k_import_file and answers, from the rows of all runs, whether a
 * content hash is already stored. The constructor binds each statement's SQL to the connection;
 * the methods only fill parameters, run a statement and read its result. A batch of hashes is
 * asked about first through storedAmong, and storedBefore may then skip the server unless the
 * run's shared StoredContents may hold the hash. That shortcut works only if noteStored is called
 * after each committed store.
 */
#include "import/file_ledger.h"

#include "data/connection.h"
#include "import/safe_text.h"
#include "platform/file_names.h"
#include "records/query_read.h"

namespace korvel {
namespace {

// Accepts either letter case. Empty text passes too, since the loop finds nothing to reject, so
// storedAmong tests for emptiness separately.
bool isHex(const QByteArray& text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

}  // namespace

void FileLedger::noteStored(const QByteArray& sha256) {
    storedThisRun_->add(sha256);
}

// The inserts share one convention with setFile: an empty path_bytes or sha256 and a size of -1
// become null in the table. In storeAndInsert_ the insert selects from the function's result, so
// the ledger row takes the prg_id just returned, and no row is written if the function returns
// none.
FileLedger::FileLedger(Connection& connection, int runId, std::shared_ptr<StoredContents> stored)
    : runId_(runId),
      storedBefore_(connection, u"adoqFileStoredBefore"_qs,
                    u"select 1 as found from k_import_file f where f.sha256 = :sha256 and "
                    "f.outcome = 'stored' and f.prgid is not null limit 1"_qs),
      // The array goes as one text value, '{…,…}', of hexadecimal digits only.
      storedAmong_(connection, u"adoqFilesStoredAmong"_qs,
                   u"select distinct f.sha256 from k_import_file f where f.sha256 = "
                   "any(cast(:sha256s as text[])) and f.outcome = 'stored' and f.prgid is not "
                   "null"_qs),
      insertStored_(
          connection, u"adocFileStored"_qs,
          u"insert into k_import_file(run_id, seq, path, path_bytes, size, sha256, outcome, prgid) "
          "values (:run_id, :seq, :path, decode(nullif(:path_bytes, ''), 'hex'), nullif(cast(:size "
          "as bigint), -1), nullif(:sha256, ''), 'stored', "
          ":prgid)"_qs),
      // The same ledger row as above, after the programme's rows, in the same statement.
      storeAndInsert_(
          connection, u"adoqFileStoreIpra"_qs,
          u"with s as (select prg_id, created from korvel_store_ipra(cast(:file as jsonb))) "
          "insert into k_import_file(run_id, seq, path, path_bytes, size, sha256, outcome, prgid) "
          "select "
          ":run_id, :seq, :path, decode(nullif(:path_bytes, ''), 'hex'), nullif(cast(:size as "
          "bigint), -1), nullif(:sha256, ''), 'stored', s.prg_id "
          "from s returning prgid as prg_id, (select created from s) as created"_qs),
      insertRefused_(connection, u"adocFileRefused"_qs,
                     u"insert into k_import_file(run_id, seq, path, path_bytes, size, sha256, "
                     u"outcome, reason) "
                     "values (:run_id, :seq, :path, decode(nullif(:path_bytes, ''), 'hex'), "
                     "nullif(cast(:size as bigint), -1), nullif(:sha256, ''), 'refused', "
                     ":reason)"_qs),
      stored_(connection, u"adoqFileStored"_qs,
              u"select count(*) as n from k_import_file where run_id = :run_id and seq = :seq "
              "and outcome = 'stored'"_qs),
      committed_(connection, u"adoqRunFilesCommitted"_qs,
                 u"select count(*) filter (where outcome = 'stored') as stored, count(*) filter "
                 "(where outcome = 'refused') as refused from k_import_file where run_id = "
                 ":run_id"_qs),
      storedThisRun_(std::move(stored)) {}

bool FileLedger::storedBefore(const QByteArray& sha256, bool askServer) {
    // A file without a hash is recorded with a null sha256, which no equality test matches.
    if (sha256.isEmpty())
        return false;
    // Stored by this run: its row is committed (a programme's files are stored one after
    // the other), so the server answers for it too.
    if (!askServer && !storedThisRun_->mayHold(sha256))
        return false;
    storedBefore_.setText(u"sha256"_qs, QString::fromLatin1(sha256));
    // The row decides, not mayHold: the query also demands that prgid is still set.
    return !QueryRead(storedBefore_)->eof();
}

QSet<QByteArray> FileLedger::storedAmong(const QList<QByteArray>& sha256s) {
    QByteArray array = "{";
    for (const QByteArray& sha : sha256s) {
        if (sha.isEmpty() || !isHex(sha))
            continue;  // no content to look for (and nothing else goes into the array's text)
        // The size is tested, not the position in the list, so skipped hashes leave no stray
        // comma: "ab", "" and "cd" give {ab,cd}.
        if (array.size() > 1)
            array += ',';
        array += sha;
    }
    array += '}';
    QSet<QByteArray> found;
    // Just the two braces: no usable hash, so the request is saved.
    if (array.size() == 2)
        return found;
    storedAmong_.setText(u"sha256s"_qs, QString::fromLatin1(array));
    const QueryRead stored(storedAmong_);
    for (; !stored->eof(); stored->next())
        found.insert(stored[u"sha256"_qs].asString().toLatin1());
    return found;
}

// Sets the six parameters that the three insert statements have in common; the callers add what
// differs, such as prgid or reason.
void FileLedger::setFile(Statement& s, int seq, const QString& path, qint64 size,
                         const QByteArray& sha256) {
    s.setInteger(u"run_id"_qs, runId_);
    s.setInteger(u"seq"_qs, seq);
    // A name that is not UTF-8 goes as its readable form and its bytes: two such names
    // differ in the ledger as on the disk.
    const bool raw = HoldsRawBytes(path);
    s.setText(u"path"_qs, raw ? SafeText(path) : path);
    // Two hexadecimal digits for each byte, which the SQL decodes again; for an ordinary name the
    // column ends up null.
    s.setText(u"path_bytes"_qs, raw ? QString::fromLatin1(NativeName(path).toHex()) : QString());
    // Anything below -1 is raised to -1 and so stored as null, while 0 stays a real size.
    s.setBigInt(u"size"_qs, qMax<qint64>(size, -1));  // -1: not known
    s.setText(u"sha256"_qs, QString::fromLatin1(sha256));
}

void FileLedger::recordStored(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                              int prgId) {
    setFile(insertStored_, seq, path, size, sha256);
    insertStored_.setInteger(u"prgid"_qs, prgId);
    insertStored_.execute();
}

// The returned query is a member, reused for the next file: the caller must set :file and run it
// before this is called again.
Query& FileLedger::storingRequest(int seq, const QString& path, qint64 size,
                                  const QByteArray& sha256) {
    setFile(storeAndInsert_, seq, path, size, sha256);
    return storeAndInsert_;
}

void FileLedger::recordRefused(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                               const QString& reason) {
    setFile(insertRefused_, seq, path, size, sha256);
    insertRefused_.setText(u"reason"_qs, reason);
    insertRefused_.execute();
}

bool FileLedger::wasStored(int seq) {
    stored_.setInteger(u"run_id"_qs, runId_);
    stored_.setInteger(u"seq"_qs, seq);
    // A count without grouping gives one row even when nothing matches, so no eof check is needed;
    // a refused row counts as 0.
    return QueryRead(stored_)[u"n"_qs].asInteger() > 0;
}

FileLedger::Committed FileLedger::committed() {
    committed_.setInteger(u"run_id"_qs, runId_);
    const QueryRead read(committed_);
    // The order follows the fields of Committed. A run without rows yields 0 and 0.
    return {read[u"stored"_qs].asInteger(), read[u"refused"_qs].asInteger()};
}

}  // namespace korvel
