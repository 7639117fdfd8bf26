/*
 * Reads the import journal for display: the latest runs, and the files of one run. Each function
 * binds its parameter, walks the rows in the order the SQL sets and returns them as a vector,
 * empty when no row matches. Dates, counts and states are turned into display text by the SQL
 * itself, so the code here only copies columns.
 */
#include "import/run_journal.h"

#include "data/query.h"
#include "records/query_read.h"

namespace korvel {

std::vector<JournalRun> RecentRuns(Connection& connection, int most) {
    // A run with no outcome yet shows as 'не завершена', and its missing finish time and counts as
    // empty text rather than 0. The login wins over db_user, with the client in brackets: "anna
    // (pc1)". A kind not listed passes through unchanged.
    Query q(connection, u"adoqRecentRuns"_qs,
            u"select id, to_char(started, 'DD.MM.YYYY HH24:MI:SS') as started, "
            "coalesce(to_char(finished, 'DD.MM.YYYY HH24:MI:SS'), '') as finished, "
            "case kind when 'import' then 'загрузка' when 'harvest' then 'наименования' "
            "else kind end as kind, "
            "coalesce(login, db_user) || case when client = '' then '' else ' (' || client || "
            "')' end as who, "
            "coalesce(stored::text, '') as stored, coalesce(unchanged::text, '') as unchanged, "
            "coalesce(refused::text, '') as refused, coalesce(skipped::text, '') as skipped, "
            "coalesce(outcome, 'не завершена') as outcome "
            "from k_import_run order by id desc limit :most"_qs);
    q.setInteger(u"most"_qs, most);
    const QueryRead read(q);
    std::vector<JournalRun> runs;
    for (; !q.eof(); q.next()) {
        // Filled by position, so this order must match the members of JournalRun.
        runs.push_back({q[u"id"_qs].asInteger(), q[u"started"_qs].asString(),
                        q[u"finished"_qs].asString(), q[u"kind"_qs].asString(),
                        q[u"who"_qs].asString(), q[u"stored"_qs].asString(),
                        q[u"unchanged"_qs].asString(), q[u"refused"_qs].asString(),
                        q[u"skipped"_qs].asString(), q[u"outcome"_qs].asString()});
    }
    return runs;
}

std::vector<JournalFile> FilesOfRun(Connection& connection, int runId) {
    // An outcome other than the two translated is shown as stored, and a missing reason becomes
    // empty text.
    Query q(connection, u"adoqRunFiles"_qs,
            u"select seq, path, case outcome when 'stored' then 'загружен' "
            "when 'refused' then 'отклонён' else outcome end as outcome, "
            "coalesce(reason, '') as reason from k_import_file where run_id = :run_id "
            "order by seq"_qs);
    q.setInteger(u"run_id"_qs, runId);
    const QueryRead read(q);
    std::vector<JournalFile> files;
    for (; !q.eof(); q.next()) {
        files.push_back({q[u"seq"_qs].asInteger(), q[u"path"_qs].asString(),
                         q[u"outcome"_qs].asString(), q[u"reason"_qs].asString()});
    }
    return files;
}

}  // namespace korvel
