/*
 * Sends the marks to one database function as two parallel arrays, ids and versions, and hands
 * back the count that it reports.
 */
#include "records/bureau_sent.h"

#include "data/errors.h"
#include "data/query.h"

#include <QStringList>

namespace korvel {

bool MayMarkSent(int level) {
    return level == 8 || level == 10;
}

int MarkSentToBureau(Connection& connection, const QList<SentMark>& marks) {
    if (marks.isEmpty())
        return 0;
    // Position i of both lists belongs to one mark: marks (7, 3) and (9, 1) become {7,9} and
    // {3,1}.
    QStringList ids, versions;
    for (const SentMark& m : marks) {
        ids << QString::number(m.prgId);
        versions << QString::number(m.version);
    }
    Query q(connection, u"adoqMarkSent"_qs,
            u"select korvel_mark_sent(CAST(:ids AS integer[]), CAST(:versions AS bigint[])) "
            "as marked"_qs);
    q.setText(u"ids"_qs, u"{"_qs + ids.join(u',') + u"}"_qs);
    q.setText(u"versions"_qs, u"{"_qs + versions.join(u',') + u"}"_qs);
    const CloseOnExit closer(q);
    q.open();
    q.first();
    return q[u"marked"_qs].asInteger();
}

}  // namespace korvel
