#include "import/import_file.h"

#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "import/file_ledger.h"
#include "import/run_texts.h"
#include "import/storable_check.h"
#include "import/stored_files_ahead.h"
#include "import/unread_file.h"
#include "platform/file_move.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace korvel {
namespace {

// The run ends at `path`: a log line, and the same kind of error with the file named.
template <class E>
[[noreturn]] void endRun(const E& error, const QString& path, RunReport& report) {
    // One line of the log: the message's lines run on.
    report.log(
        FileLine(path, u"- загрузка прервана: "_qs + QString(error.text()).replace(u'\n', u' ')));
    throw E(WithFileName(error.text(), path));
}

// Called inside a catch block.
[[noreturn]] void rethrowNamingFile(const QString& path, RunReport& report) {
    try {
        throw;
    } catch (const ConnectionLost& e) {
        // Still a lost connection, for a screen to add what its user may do.
        report.log(
            FileLine(path, u"- загрузка прервана: "_qs + QString(e.text()).replace(u'\n', u' ')));
        throw ConnectionLost(e.driverText(),
                             u"\nФайл: "_qs + SafeText(QDir::toNativeSeparators(path)));
    } catch (const ConversionError& e) {
        endRun(e, path, report);
    } catch (const DbError& e) {
        endRun(e, path, report);
    } catch (const Error& e) {
        endRun(e, path, report);
    }
}

// A server that went down is back within seconds, after its crash recovery; until then
// every connection is refused ("the database system is starting up"), so the check is tried
// again for up to this long.
constexpr qint64 kInDoubtCheckMs = 60000;
constexpr unsigned long kInDoubtRetryMs = 500;

// Whether the `seq`-th file's row is committed, asked on a connection opened again.
bool storedAfterAll(int seq, RunFiles& run) {
    const QDeadlineTimer deadline(kInDoubtCheckMs);
    for (;;) {
        try {
            dm->conPg.ensureOpen();
            return run.ledger->wasStored(seq);
        } catch (const Error&) {
            if (deadline.hasExpired())
                throw;
        }
        QThread::msleep(kInDoubtRetryMs);
    }
}

// The connection went while the file's commit was under way: the server may have
// committed it. Its ledger row, written in the same transaction, tells which, once the
// connection is open again; the run ends either way (its lock went with the session).
[[noreturn]] void endInDoubt(const CommitInDoubt& error, const QString& path, int seq,
                             int fileAdded, RunFiles& run) {
    QString verdict;
    // Until it is known to be stored, the file counts as not come to: it has no refused row.
    if (!run.ledger) {
        ++run.outcome.skipped;
        verdict = u"загружен ли файл, проверить нельзя: прогон не ведёт журнал файлов"_qs;
    } else {
        try {
            if (storedAfterAll(seq, run)) {
                ++run.outcome.stored;
                run.outcome.added += fileAdded;
                verdict = u"после повторного соединения файл найден в базе: он загружен"_qs;
            } else {
                ++run.outcome.skipped;
                verdict = u"после повторного соединения файла в базе нет: он не загружен"_qs;
            }
        } catch (const Error& again) {
            ++run.outcome.skipped;
            verdict =
                u"загружен ли файл, проверить не удалось за %1 с: "_qs.arg(kInDoubtCheckMs / 1000) +
                QString(again.text()).replace(u'\n', u' ');
        }
    }
    run.report.log(FileLine(path, u"- соединение потеряно при фиксации; "_qs + verdict));
    throw DbError(WithFileName(error.text() + u'\n' + verdict, path));
}

void logSkippedGroups(const QString& path, const TPRG& record, RunReport& report) {
    for (const auto& group : record.eventGroups) {
        if (!TPRG::StoredGroupType(group->typeId)) {
            report.log(FileLine(path,
                                u"- группа мероприятий с кодом %1 не загружена: "
                                "известны коды 34, 35, 36 и 37"_qs.arg(group->typeId)));
        }
    }
}

}  // namespace

std::unique_ptr<StoredFilesAhead> StoredFilesFor(const FileList& files, RunFiles& run) {
    if (!run.ledger || run.settings.force)
        return nullptr;
    FileLedger* ledger = run.ledger;
    return std::make_unique<StoredFilesAhead>(
        files, run.settings.limits,
        [ledger](const QList<QByteArray>& hashes) { return ledger->storedAmong(hashes); });
}

void MoveAfterOutcome(const QString& path, FileOutcome outcome, RunFiles& run) {
    const QString& folder =
        outcome == FileOutcome::Refused ? run.settings.moveFailed : run.settings.moveDone;
    if (folder.isEmpty())
        return;
    const FileMoved moved = MoveFileInto(path, folder);
    const QString where = QDir::toNativeSeparators(folder);
    if (!moved.moved) {
        ++run.outcome.notMoved;
        run.report.log(FileLine(path, u"не перемещён в папку %1: %2"_qs.arg(where, moved.error)));
    } else if (QFileInfo(moved.path).fileName() != QFileInfo(path).fileName())
        run.report.log(FileLine(path, u"перемещён в папку %1 под именем %2"_qs.arg(
                                          where, QFileInfo(moved.path).fileName())));
}

namespace {

// Counted once its ledger row is committed; a failure to write that row ends the run with
// the file named.
void refuse(int seq, const QString& path, const IpraReadResult& read, const QString& reason,
            RunFiles& run) {
    if (run.ledger) {
        try {
            run.ledger->recordRefused(seq, path, read.size, read.sha256, reason);
        } catch (const Error&) {
            ++run.outcome.skipped;
            rethrowNamingFile(path, run.report);
        }
    }
    ++run.outcome.refused;
}

// The file's rows and its ledger row in one statement, which commits on its own: a
// connection lost on the way leaves it in doubt, as a lost commit would.
void storeInOneRequest(int seq, const QString& path, const IpraReadResult& read, TPRG& record,
                       int& fileAdded, RunFiles& run) {
    Query& request = run.ledger ? run.ledger->storingRequest(seq, path, read.size, read.sha256)
                                : dm->adoqStoreIpra;
    try {
        record.SaveInOneRequest(fileAdded, run.overrides, request);
    } catch (const DbError& e) {
        if (!dm->conPg.isOpen())
            throw CommitInDoubt(e.text());
        throw;
    }
}

}  // namespace

FileOutcome ImportOneFile(int seq, const QString& path, IpraReadAhead::File read, RunFiles& run) {
    const bool ledgerDecides = run.ledger && !run.settings.force;
    if (ledgerDecides && read.storedBefore) {
        ++run.outcome.unchanged;  // found by its hash before it was parsed
        return FileOutcome::Unchanged;
    }
    // A file whose outcome is not in the ledger is counted as not come to: the counts of a
    // run that ends early are those of its ledger.
    if (read.error) {
        try {
            std::rethrow_exception(read.error);
        } catch (const Error&) {
            ++run.outcome.skipped;
            rethrowNamingFile(path, run.report);
        }
    }
    TPRG& record = read.record;
    if (!ReportUnreadFile(path, read.result, run.report, u"не загружен"_qs)) {
        refuse(seq, path, read.result, read.result.reason, run);
        return FileOutcome::Refused;
    }
    // The server is asked only when it was not asked about this very content ahead.
    bool unchanged = false;
    try {
        unchanged =
            ledgerDecides &&
            run.ledger->storedBefore(read.result.sha256, read.askedSha256 != read.result.sha256);
    } catch (const Error&) {
        ++run.outcome.skipped;
        rethrowNamingFile(path, run.report);
    }
    if (unchanged) {
        ++run.outcome.unchanged;
        return FileOutcome::Unchanged;
    }
    if (const QString why = WhyNotStorable(record); !why.isEmpty()) {
        run.report.log(FileLine(path, u"не загружен: "_qs + why));
        refuse(seq, path, read.result, why, run);
        return FileOutcome::Refused;
    }
    logSkippedGroups(path, record, run.report);
    int fileAdded = 0;
    try {
        if (run.settings.storeFile)
            run.settings.storeFile(record, fileAdded, run.overrides,
                                   {run.ledger, seq, path, read.result.size, read.result.sha256});
        else
            storeInOneRequest(seq, path, read.result, record, fileAdded, run);
    } catch (const CommitInDoubt& e) {
        endInDoubt(e, path, seq, fileAdded, run);
    } catch (const Error&) {
        ++run.outcome.skipped;
        rethrowNamingFile(path, run.report);  // the transaction has rolled the file back
    }
    if (run.ledger)
        run.ledger->noteStored(read.result.sha256);
    run.outcome.added += fileAdded;  // counted once committed
    ++run.outcome.stored;
    return FileOutcome::Stored;
}

}  // namespace korvel
