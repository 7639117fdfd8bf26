/*
 * Runs a PostgreSQL primary and its streaming standby through the project's shell scripts, and
 * reads the ports and passwords back from files those scripts leave in a temporary folder. The
 * primary has to come up first, since the standby is made from its folder. Queries open a
 * connection of their own for each call, so no connection is kept here that a crash or a promotion
 * could break. Failed scripts and failed SQL surface as std::runtime_error; the destructor turns
 * them into warnings instead.
 */
#include "replica/cluster_pair.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <stdexcept>

namespace korvel::test {

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    // Trimming matters for the passwords: a line break at the end of the file would otherwise
    // become part of them.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((u"cannot read "_qs + path).toStdString());
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The driver of the ODBC set-up that scripts/db-start.sh wrote for the test run.
const QString kDriver =
    u"DRIVER={KorvelPostgreSQL};Protocol=7.4-1;BoolsAsChar=0;"
    "UseServerSidePrepare=1;UseDeclareFetch=0"_qs;

}  // namespace

ClusterPair::ClusterPair(Commits commits) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    // Another program may take the same free port at the same moment: then again.
    auto withRetries = [this](const QString& name, const QStringList& arguments) {
        // Attempts 1 to 4 swallow the error, pause 100 to 999 ms and go round again; the fifth
        // lets the script's own exception out of the constructor.
        for (int attempt = 1;; ++attempt) {
            try {
                script(name, arguments);
                return;
            } catch (const std::exception&) {
                if (attempt == 5)
                    throw;
                // Apart from whoever took the port at the same moment.
                QThread::msleep(100 + QRandomGenerator::global()->bounded(900));
            }
        }
    };
    withRetries(u"db-start.sh"_qs, {u"--demo"_qs, dir_.filePath(u"primary"_qs)});
    withRetries(u"standby.sh"_qs,
                {u"start"_qs, dir_.filePath(u"primary"_qs), dir_.filePath(u"standby"_qs)});
    primaryPort_ = readFile(dir_.filePath(u"primary/port"_qs)).toInt();
    standbyPort_ = readFile(dir_.filePath(u"standby/port"_qs)).toInt();
    password_ = readFile(dir_.filePath(u"primary/password"_qs));
    appPassword_ = readFile(dir_.filePath(u"primary/app-password"_qs));
    if (commits == Commits::Synchronous) {
        // Set on the primary only, after the copy: the standby, once promoted, has no
        // standby of its own to wait for.
        exec(primaryPort_, u"postgres"_qs, u"alter system set synchronous_standby_names = '*'"_qs);
        // A commit now waits until the standby has flushed its WAL, not until it has replayed it,
        // so a read on the standby may still need waitForReplay().
        exec(primaryPort_, u"postgres"_qs, u"alter system set synchronous_commit = on"_qs);
        exec(primaryPort_, u"postgres"_qs, u"select pg_reload_conf()"_qs);
        QDeadlineTimer deadline(30000);
        // The reload only signals the server, so the settings take effect a little later. Polling
        // until a 'sync' row appears keeps a test from committing while commits still go
        // unconfirmed.
        while (scalar(primaryPort_, u"postgres"_qs,
                      u"select count(*) from pg_stat_replication where sync_state = 'sync'"_qs)
                   .toInt() == 0) {
            if (deadline.hasExpired())
                throw std::runtime_error("the standby did not become synchronous");
            QThread::msleep(50);
        }
    }
}

// The standby goes first because it streams from the primary. Each stop has its own try, so one
// failure does not leave the other server running and nothing is thrown out of a destructor. The
// member dir_ is removed only after this body.
ClusterPair::~ClusterPair() {
    for (const char* name : {"standby", "primary"}) {
        try {
            script(u"db-stop.sh"_qs, {u"--purge"_qs, dir_.filePath(QString::fromLatin1(name))});
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        }
    }
}

void ClusterPair::script(const QString& name, const QStringList& arguments) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"bash"_qs,
            QStringList{QStringLiteral(KORVEL_SOURCE_DIR "/scripts/") + name} + arguments);
    // False from waitForFinished covers both a run longer than three minutes and a bash that did
    // not start.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            (name + u" failed:\n"_qs + QString::fromUtf8(p.readAll())).toStdString());
}

QString ClusterPair::at(int port, const QString& database) {
    return u"%1;SERVER=127.0.0.1;PORT=%2;DATABASE=%3"_qs.arg(kDriver).arg(port).arg(database);
}

QString ClusterPair::readWriteOf(const QList<int>& ports, const QString& database) {
    QStringList hosts, numbers;
    for (int p : ports) {
        hosts << u"127.0.0.1"_qs;
        numbers << QString::number(p);
    }
    return u"%1;DATABASE=%2;pqopt={host=%3 port=%4 target_session_attrs=read-write}"_qs.arg(
        kDriver, database, hosts.join(u','), numbers.join(u','));
}

void ClusterPair::makePrimaryTheTestCluster() const {
    qputenv("KORVEL_PGHOST", "127.0.0.1");
    qputenv("KORVEL_PGPORT", QByteArray::number(primaryPort_));
    qputenv("KORVEL_USER", "postgres");
    qputenv("KORVEL_PASSWORD", password_.toUtf8());
    qputenv("KORVEL_APP_USER", "korvel_app");
    qputenv("KORVEL_APP_PASSWORD", appPassword_.toUtf8());
}

QVariant ClusterPair::scalar(int port, const QString& database, const QString& sql) const {
    // A fresh name for each call keeps it from replacing a connection that is still in use.
    const QString name = u"pair-"_qs + QUuid::createUuid().toString(QUuid::Id128);
    QVariant value;
    QString failure;
    {
        // The inner scope destroys the query and the handle before removeDatabase, which needs
        // them gone; for the same reason an error is kept in a string and thrown only afterwards.
        // A statement without rows returns an invalid QVariant, which reads as 0 or false.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
        db.setDatabaseName(at(port, database));
        db.setUserName(u"postgres"_qs);
        db.setPassword(password_);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                failure = sql + u": "_qs + q.lastError().text();
            else if (q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    return value;
}

void ClusterPair::exec(int port, const QString& database, const QString& sql) const {
    scalar(port, database, sql);
}

bool ClusterPair::waitForReplay(const QString& database) const {
    // The target is read once, so WAL written after this point is not waited for.
    const QString lsn =
        scalar(primaryPort_, database, u"select pg_current_wal_insert_lsn()::text"_qs).toString();
    QDeadlineTimer deadline(30000);
    while (!scalar(standbyPort_, database,
                   u"select pg_last_wal_replay_lsn() >= '%1'::pg_lsn"_qs.arg(lsn))
                .toBool()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void ClusterPair::crashPrimary() {
    script(u"standby.sh"_qs, {u"crash"_qs, dir_.filePath(u"primary"_qs)});
}

// The ports keep their names: after this the server that takes writes is the one at standbyPort().
void ClusterPair::promoteStandby() {
    script(u"standby.sh"_qs, {u"promote"_qs, dir_.filePath(u"standby"_qs)});
}

}  // namespace korvel::test
