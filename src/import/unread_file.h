#pragma once

#include "import/ipra_reader.h"
#include "import/run_lock.h"
#include "import/run_report.h"
#include "import/run_texts.h"

#include <QString>

namespace korvel {

// A log line about one file of a run.
inline QString FileLine(const QString& path, const QString& text) {
    return u"Файл %1 %2"_qs.arg(SafeText(path), SafeText(text));
}

// What a run does with a file the reader did not hand over: a parse failure
// is logged and shown, a refused file is logged as `refusedVerb` (e.g.
// "не загружен"). True when the file was read and the run may go on with it.
inline bool ReportUnreadFile(const QString& path, const IpraReadResult& read, RunReport& report,
                             const QString& refusedVerb) {
    switch (read.status) {
        case IpraReadResult::Status::ParseFailed:
            report.log(FileLine(path, u"не прочитан: "_qs + read.reason));
            report.unreadFile(UnreadFileMessage(path, read.reason));
            return false;
        case IpraReadResult::Status::Refused:
            report.log(FileLine(path, refusedVerb + u": "_qs + read.reason));
            return false;
        case IpraReadResult::Status::Read:
            break;
    }
    return true;
}

// The line counting a run's files, also written into the run's row.
inline void LogFileCounts(RunReport& report, const RunOutcome& outcome, RunLock& lock,
                          const QString& how) {
    report.log(FileCountsLine(outcome.stored, outcome.unchanged, outcome.refused, outcome.skipped));
    lock.finish(outcome.stored, outcome.unchanged, outcome.refused, outcome.skipped, how);
}

}  // namespace korvel
