/*
 * Starts psql as a child process and blocks until it ends, turning a timeout or a non-zero exit
 * code into an exception. The server's address comes from the environment, the account from the
 * caller or, when its user is empty, from the environment too.
 */
#include "common/psql_run.h"

#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace korvel::bench {

namespace {

QString psqlProgram() {
    const QString inPath = QStandardPaths::findExecutable(u"psql"_qs);
    return inPath.isEmpty() ? u"/usr/lib/postgresql/15/bin/psql"_qs : inPath;
}

}  // namespace

void runPsql(const QString& database, const QString& sql, const QString& outFile, int timeoutMs,
             const PsqlAccount& account) {
    const bool superuser = account.user.isEmpty();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq reads the password from PGPASSWORD, so psql doesn't stop to prompt.
    env.insert(u"PGPASSWORD"_qs,
               superuser ? qEnvironmentVariable("KORVEL_PASSWORD") : account.password);
    // -X keeps a personal psqlrc from changing the output.
    QStringList args{u"-X"_qs,
                     u"-q"_qs,
                     u"-A"_qs,
                     u"-h"_qs,
                     qEnvironmentVariable("KORVEL_PGHOST"),
                     u"-p"_qs,
                     qEnvironmentVariable("KORVEL_PGPORT"),
                     u"-U"_qs,
                     superuser ? qEnvironmentVariable("KORVEL_USER") : account.user,
                     u"-d"_qs,
                     database,
                     u"-o"_qs,
                     outFile};
    // psql runs its -c commands in the order given, in one session, so what `first` sets up there
    // still holds for `sql`.
    if (!account.first.isEmpty())
        args << u"-c"_qs << account.first;
    args << u"-c"_qs << sql;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(psqlProgram(), args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        throw std::runtime_error("psql failed: " + p.readAllStandardError().toStdString());
}

}  // namespace korvel::bench
