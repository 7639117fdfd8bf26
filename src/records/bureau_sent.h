#pragma once

#include <QList>
#include <QtGlobal>

namespace korvel {

class Connection;

// «Отметить как отправленные»: an IPRA's report to the bureau marked as sent at the version
// that was read (the list's bureau_version, the document's version), so that a report
// changed since is not taken for the one sent.
struct SentMark {
    int prgId = 0;
    qint64 version = 0;
};

// The levels that mark reports as sent: the reviewer and full access.
bool MayMarkSent(int level);

// Marks them all in one statement, or none: the database refuses a level that does not
// mark, an IPRA not ready, one changed since it was read, or one already marked at that
// version, with the reason in its words (DbError). Returns how many were marked.
int MarkSentToBureau(Connection& connection, const QList<SentMark>& marks);

}  // namespace korvel
