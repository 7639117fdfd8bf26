#pragma once

#include "data/errors.h"

#include <QString>

namespace korvel {

class Connection;

// Another import or harvest holds the database's run lock; the text says who and since when.
class RunBusy : public Error {
  public:
    using Error::Error;
};

// One import or harvest at a time per database: a PostgreSQL advisory lock held by the
// run's session, with a k_import_run row telling others who holds it. Two runs at once
// (a scheduled one over a hung one, the page beside the command line) would store the
// same new programme twice over and one of them would fail on its unique key.
class RunLock {
  public:
    // Takes the lock, waiting up to `waitSeconds` for it; throws RunBusy when it stays
    // taken. `kind` is "import" or "harvest".
    RunLock(Connection& connection, const QString& kind, int waitSeconds);
    ~RunLock();  // frees the lock (ending the session frees it too)
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    int runId() const { return runId_; }
    // Writes how the run's files ended into its row.
    void finish(int stored, int unchanged, int refused, int skipped, const QString& outcome);

  private:
    Connection& connection_;
    int runId_ = 0;
    bool held_ = false;
};

// «Загрузка уже выполняется: …»
QString RunBusyText(const QString& holder);

}  // namespace korvel
