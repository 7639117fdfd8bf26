#pragma once

#include "data/command.h"
#include "data/query.h"
#include "import/stored_contents.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace korvel {

class Connection;

// The files of an import run in k_import_file: a file stored is recorded in its own
// transaction (with the programme it went into), a file refused on its own, with why. A
// later run passes over a file whose content is recorded as stored, as long as its
// programme is still there. A file passed over so is only counted in its run's row: a
// folder re-read every night would otherwise fill the table with nothing new.
class FileLedger {
  public:
    // `stored`: what the run has stored, shared by the ledgers of its workers.
    FileLedger(Connection& connection, int runId, std::shared_ptr<StoredContents> stored);
    const std::shared_ptr<StoredContents>& storedThisRun() const { return storedThisRun_; }

    // A file of this content is recorded as stored into a programme that still exists.
    // `askServer` false: the server has been asked about this content already in this run
    // (storedAmong) and did not know it; it is asked again only when the run may have
    // stored the content since.
    bool storedBefore(const QByteArray& sha256, bool askServer = true);
    // Of these contents, those recorded as stored into a programme that still exists: one
    // request for all of them.
    QSet<QByteArray> storedAmong(const QList<QByteArray>& sha256s);

    // Sent with the file's own statements: committed with them or not at all.
    void recordStored(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                      int prgId);
    // The query that stores a record and records the file as stored in one statement (see
    // TPRG::SaveInOneRequest), the file's parameters set.
    Query& storingRequest(int seq, const QString& path, qint64 size, const QByteArray& sha256);
    // A file of this content is committed as stored (either way above).
    void noteStored(const QByteArray& sha256);

    // Committed at once: nothing else of the file is written.
    void recordRefused(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                       const QString& reason);
    // After a commit whose answer was lost, on a connection opened again: whether the
    // file's row (and so the file) was committed.
    bool wasStored(int seq);

    // How many of the run's files its committed rows hold as stored and as refused.
    struct Committed {
        int stored = 0;
        int refused = 0;
    };
    Committed committed();

  private:
    void setFile(Statement& s, int seq, const QString& path, qint64 size, const QByteArray& sha256);

    int runId_;
    Query storedBefore_;
    Query storedAmong_;
    Command insertStored_;
    Query storeAndInsert_;
    Command insertRefused_;
    Query stored_;
    Query committed_;
    // The contents the run has stored, for those the server was asked about before: a second
    // file of the same content in one run is unchanged, as it would be had the server been
    // asked in its turn.
    std::shared_ptr<StoredContents> storedThisRun_;
};

}  // namespace korvel
