#pragma once

#include <QString>
#include <vector>

namespace korvel {

class Connection;

// «Журнал загрузок»: the import and harvest runs, newest first, and the files each run
// stored or refused (a file passed over as unchanged is only counted in its run), read
// from k_import_run and k_import_file as display texts.
struct JournalRun {
    int id = 0;
    QString started;   // DD.MM.YYYY HH:MI:SS
    QString finished;  // empty while it runs, or when it never finished
    QString kind;      // «загрузка», «наименования»
    QString who;       // the database user, and the program's user and host
    QString stored, unchanged, refused, skipped;  // empty before the run ended
    QString outcome;  // «завершена», …, «не завершена»
};

struct JournalFile {
    int seq = 0;  // the file's place in its run
    QString path;
    QString outcome;  // «загружен», «отклонён»
    QString reason;   // why it was refused
};

std::vector<JournalRun> RecentRuns(Connection& connection, int most = 100);
std::vector<JournalFile> FilesOfRun(Connection& connection, int runId);

}  // namespace korvel
