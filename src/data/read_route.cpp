/*
 * Chooses the connection a report reads from: the standby once it has replayed all that the
 * primary had logged at the time of asking, otherwise the primary with a note for the user.
 * choose() takes the primary's log position and standbyProblem() polls the standby until it
 * reaches it. Trouble with the standby comes back as text, not as an exception, so the report can
 * still be built.
 */
#include "data/read_route.h"

#include "data/errors.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace korvel {

ReadRoute::ReadRoute(Connection& primary) : primary_(primary) {}

ReadRoute::~ReadRoute() = default;

ReadRoute::Choice ReadRoute::choose() {
    const ConnectionSettings& main = primary_.settings();
    if (main.readDataSource.isEmpty())
        return {primary_, {}};
    // What the primary has logged so far, the desk's own last save included (the insert
    // position: with asynchronous commit a commit may not be written out yet).
    primary_.ensureOpen();
    QSqlQuery at = primary_.run(u"select pg_current_wal_insert_lsn()::text"_qs);
    if (!at.next())
        primary_.fail(at.lastError());
    const QString lsn = at.value(0).toString();

    ConnectionSettings wanted = main;
    wanted.dataSource = main.readDataSource;
    // The standby connection is kept between calls and made anew when its source, user or password
    // differs from the primary's current settings.
    if (!standby_ || standby_->settings().dataSource != wanted.dataSource ||
        standby_->settings().user != wanted.user ||
        standby_->settings().password != wanted.password)
        standby_ = std::make_unique<Connection>(wanted);
    const QString problem = standbyProblem(lsn);
    if (problem.isEmpty())
        return {*standby_, {}};
    return {primary_, problem + u"\nОтчёт построен по основному серверу."_qs};
}

// An empty result means the standby can be used.
QString ReadRoute::standbyProblem(const QString& primaryLsn) {
    const int waitSeconds = primary_.settings().readWaitSeconds;
    try {
        standby_->ensureOpen();
        QElapsedTimer waited;
        // Started after the connection is open, so connecting does not use up the wait.
        waited.start();
        for (;;) {
            // Compared as pg_lsn, not as text: 0/9000000 is before 0/10000000, though as text it
            // sorts after. The coalesce turns a missing replay position into "not yet".
            QSqlQuery q = standby_->run(
                u"select pg_is_in_recovery(), coalesce(pg_last_wal_replay_lsn() >= "
                "cast(? as pg_lsn), false)"_qs,
                {primaryLsn});
            if (!q.next())
                standby_->fail(q.lastError());
            // Looked at before the position, since a server that replays nothing would only run
            // out the wait.
            if (!q.value(0).toBool())
                return u"Сервер для чтения отчётов (connection/read_dsn) не является резервным: "
                       "он не повторяет журнал основного сервера, и его данные могут "
                       "расходиться с основными."_qs;
            if (q.value(1).toBool())
                return {};
            // Tested after the query, so even a wait of 0 gives the standby one try. The cast
            // keeps the product from overflowing an int.
            if (waited.elapsed() >= qint64(waitSeconds) * 1000)
                return u"Резервный сервер отстаёт от основного: за %1 с он не получил "
                       "последних изменений."_qs.arg(waitSeconds);
            QThread::msleep(50);
        }
    } catch (const DbError& e) {
        return u"Резервный сервер для чтения отчётов недоступен.\n"_qs + e.text();
    }
}

}  // namespace korvel
