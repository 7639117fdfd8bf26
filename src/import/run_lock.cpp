#include "import/run_lock.h"

#include "data/connection.h"
#include "import/run_texts.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QVariant>

namespace korvel {
namespace {

// The two keys of the advisory lock: "korv" and 1 for the file runs.
constexpr qint32 kLockClass = 0x6B6F7276;
constexpr qint32 kLockObject = 1;

QSqlQuery run(Connection& c, const QString& sql, const QVariantList& values = {}) {
    c.ensureOpen();
    return c.run(sql, values);
}

bool tryLock(Connection& c) {
    QSqlQuery q = run(c, u"select pg_try_advisory_lock(?, ?)"_qs, {kLockClass, kLockObject});
    return q.next() && q.value(0).toBool();
}

// Who holds the lock: the holder's run row, else the account of its session (the session
// list itself is the owner's to read).
// Advisory locks belong to one database; another database's run on the same server is
// no holder.
QString holder(Connection& c) {
    QSqlQuery q = run(c,
                      u"select coalesce(r.db_user, korvel_backend_user(l.pid), '?'), "
                      "coalesce(r.client, ''), "
                      "coalesce(to_char(r.started, 'DD.MM.YYYY HH24:MI:SS'), ''), l.pid "
                      "from pg_locks l "
                      "left join lateral (select * from k_import_run r where r.pid = l.pid and "
                      "r.finished is null order by r.id desc limit 1) r on true "
                      "where l.locktype = 'advisory' and l.granted and l.classid::bigint = ? and "
                      "l.database = (select oid from pg_database where datname = "
                      "current_database()) and "
                      "l.objid::bigint = ? "
                      "and l.objsubid = 2"_qs,
                      {qint64(kLockClass), qint64(kLockObject)});
    if (!q.next())
        return u"другой сеанс, который уже закончил работу"_qs;
    QString who = u"пользователь %1"_qs.arg(q.value(0).toString());
    if (!q.value(1).toString().isEmpty())
        who += u" (%1)"_qs.arg(q.value(1).toString());
    who += u", процесс сервера %1"_qs.arg(q.value(3).toString());
    if (!q.value(2).toString().isEmpty())
        who += u", с %1"_qs.arg(q.value(2).toString());
    return who;
}

QString clientName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user + u'@' + QSysInfo::machineHostName();
}

// Runs whose row was never closed (the program killed, the server gone): holding the lock,
// this run knows that none of them still goes. Each is marked as ended early, at its last
// file, with the counts its ledger holds; what it passed over unchanged is not known.
void closeAbandonedRuns(Connection& c) {
    run(c,
        u"update k_import_run r set outcome = ?, finished = coalesce((select max(f.at) from "
        "k_import_file f where f.run_id = r.id), r.started), stored = coalesce(r.stored, "
        "(select count(*) from k_import_file f where f.run_id = r.id and f.outcome = "
        "'stored')), refused = coalesce(r.refused, (select count(*) from k_import_file f "
        "where f.run_id = r.id and f.outcome = 'refused')) where r.finished is null"_qs,
        {RunEndedEarlyText()});
}

}  // namespace

QString RunBusyText(const QString& holder) {
    return u"Загрузка уже выполняется: "_qs + holder;
}

RunLock::RunLock(Connection& connection, const QString& kind, int waitSeconds)
    : connection_(connection) {
    const QDeadlineTimer deadline(qint64(qMax(waitSeconds, 0)) * 1000);
    while (!tryLock(connection_)) {
        if (deadline.hasExpired())
            throw RunBusy(RunBusyText(holder(connection_)));
        QThread::msleep(qMin<qint64>(250, qMax<qint64>(deadline.remainingTime(), 1)));
    }
    held_ = true;
    closeAbandonedRuns(connection_);
    QSqlQuery q =
        run(connection_,
            u"insert into k_import_run(kind, client, login) values (?, ?, (select m.login from "
            "korvel_me() m)) returning id"_qs,
            {kind, clientName()});
    if (q.next())
        runId_ = q.value(0).toInt();
}

RunLock::~RunLock() {
    if (!held_ || !connection_.isOpen())
        return;  // a lost session has freed it already
    try {
        run(connection_, u"select pg_advisory_unlock(?, ?)"_qs, {kLockClass, kLockObject});
    } catch (const Error&) {
        // the session is gone, and its lock with it
    }
}

void RunLock::finish(int stored, int unchanged, int refused, int skipped, const QString& outcome) {
    try {
        run(connection_,
            u"update k_import_run set finished = now(), stored = ?, unchanged = ?, refused = ?, "
            "skipped = ?, outcome = ? where id = ?"_qs,
            {stored, unchanged, refused, skipped, outcome, runId_});
    } catch (const Error&) {
        // the run's own outcome is what the caller reports; its row stays unfinished
    }
}

}  // namespace korvel
