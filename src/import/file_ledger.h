#pragma once

#include "data/command.h"
#include "data/query.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

class Connection;

// The files of an import run in k_import_file: a file stored is recorded in its own
// transaction (with the programme it went into), a file refused on its own, with why. A
// later run passes over a file whose content is recorded as stored, as long as its
// programme is still there. A file passed over so is only counted in its run's row: a
// folder re-read every night would otherwise fill the table with nothing new.
class FileLedger {
  public:
    FileLedger(Connection& connection, int runId);

    // A file of this content is recorded as stored into a programme that still exists.
    bool storedBefore(const QByteArray& sha256);
    // Sent with the file's own statements: committed with them or not at all.
    void recordStored(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                      int prgId);
    // Committed at once: nothing else of the file is written.
    void recordRefused(int seq, const QString& path, qint64 size, const QByteArray& sha256,
                       const QString& reason);
    // After a commit whose answer was lost, on a connection opened again: whether the
    // file's row (and so the file) was committed.
    bool wasStored(int seq);

  private:
    void setFile(Command& c, int seq, const QString& path, qint64 size, const QByteArray& sha256);

    int runId_;
    Query storedBefore_;
    Command insertStored_;
    Command insertRefused_;
    Query stored_;
};

}  // namespace korvel
