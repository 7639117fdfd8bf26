#include "import/file_ledger.h"

#include "data/connection.h"
#include "records/query_read.h"

namespace korvel {

FileLedger::FileLedger(Connection& connection, int runId)
    : runId_(runId),
      storedBefore_(connection, u"adoqFileStoredBefore"_qs,
                    u"select 1 as found from k_import_file f where f.sha256 = :sha256 and "
                    "f.outcome = 'stored' and f.prgid is not null limit 1"_qs),
      insertStored_(
          connection, u"adocFileStored"_qs,
          u"insert into k_import_file(run_id, seq, path, size, sha256, outcome, prgid) "
          "values (:run_id, :seq, :path, nullif(:size, -1), nullif(:sha256, ''), 'stored', "
          ":prgid)"_qs),
      insertRefused_(
          connection, u"adocFileRefused"_qs,
          u"insert into k_import_file(run_id, seq, path, size, sha256, outcome, reason) "
          "values (:run_id, :seq, :path, nullif(:size, -1), nullif(:sha256, ''), 'refused', "
          ":reason)"_qs),
      stored_(connection, u"adoqFileStored"_qs,
              u"select count(*) as n from k_import_file where run_id = :run_id and seq = :seq "
              "and outcome = 'stored'"_qs) {}

bool FileLedger::storedBefore(const QByteArray& sha256) {
    if (sha256.isEmpty())
        return false;
    storedBefore_.setText(u"sha256"_qs, QString::fromLatin1(sha256));
    return !QueryRead(storedBefore_)->eof();
}

void FileLedger::setFile(Command& c, int seq, const QString& path, qint64 size,
                         const QByteArray& sha256) {
    c.setInteger(u"run_id"_qs, runId_);
    c.setInteger(u"seq"_qs, seq);
    c.setText(u"path"_qs, path);
    c.setBigInt(u"size"_qs, qMax<qint64>(size, -1));  // -1: not known
    c.setText(u"sha256"_qs, QString::fromLatin1(sha256));
}

void FileLedger::recordStored(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                              int prgId) {
    setFile(insertStored_, seq, path, size, sha256);
    insertStored_.setInteger(u"prgid"_qs, prgId);
    insertStored_.execute();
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
    return QueryRead(stored_)[u"n"_qs].asInteger() > 0;
}

}  // namespace korvel
