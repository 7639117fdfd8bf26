/*
 * Fills a bare test database with the older program's schema and rows, then drives psql, pg_dump
 * and the provisioning script against it as child processes. Each tool goes through run(), which
 * takes its connection from scriptEnvironment() and hands back the exit code with both outputs.
 * rows(), columns() and snapshot() read tables back as text, and dump() the whole database, so
 * that a test can compare before with after. The constructor, rows() and dumpOf() throw when their
 * tool fails; psql() and provision() return the failure for the test to judge.
 */
#include "upgrade/legacy_database.h"

#include <unistd.h>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

namespace korvel::test {

namespace {

const QString kSource = QStringLiteral(KORVEL_SOURCE_DIR);

}  // namespace

QProcessEnvironment LegacyDatabase::scriptEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGHOST"_qs, env.value(u"KORVEL_PGHOST"_qs));
    env.insert(u"PGPORT"_qs, env.value(u"KORVEL_PGPORT"_qs));
    env.insert(u"PGUSER"_qs, env.value(u"KORVEL_USER"_qs));
    env.insert(u"PGPASSWORD"_qs, env.value(u"KORVEL_PASSWORD"_qs));
    // The PostgreSQL tools read these two by themselves; a value inherited from the caller's shell
    // could pick another default database or change session settings.
    env.remove(u"PGDATABASE"_qs);
    env.remove(u"PGOPTIONS"_qs);
    return env;
}

ScriptRun LegacyDatabase::run(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& env,
                              const std::function<void(qint64)>& whileRunning) {
    QProcess p;
    p.setProcessEnvironment(env);
    // A group of its own, so that a test can stop the script with everything it started.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(program, arguments);
    if (!p.waitForStarted(30000))
        throw std::runtime_error("cannot start " + program.toStdString());
    // With its input closed, a script that reads standard input gets end of file instead of
    // waiting for an answer.
    p.closeWriteChannel();
    // The callback runs on this thread before the wait below, so it may block. The id it gets is
    // also the process group's, since the child made itself group leader.
    if (whileRunning)
        whileRunning(p.processId());
    if (!p.waitForFinished(300000))
        throw std::runtime_error(program.toStdString() + " did not end");
    // A process ended by a signal has no exit code of its own and is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

LegacyDatabase::LegacyDatabase(int ipras, const QString& loginSuffix)
    : db_(TestDatabase::Content::Bare, u"legacy"_qs) {
    // ON_ERROR_STOP makes psql end with an error at the first failing statement; without it a
    // half-filled database would pass for a complete one. -X keeps a personal psqlrc out.
    const ScriptRun made =
        run(u"psql"_qs,
            {u"-X"_qs, u"-q"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs, u"-v"_qs,
             u"ipras=%1"_qs.arg(ipras), u"-v"_qs, u"suffix=%1"_qs.arg(loginSuffix), u"-d"_qs,
             name(), u"-f"_qs, kSource + u"/tests/data/legacy_schema.sql"_qs, u"-f"_qs,
             kSource + u"/tests/data/legacy_rows.sql"_qs},
            scriptEnvironment());
    if (made.exitCode != 0)
        throw std::runtime_error("the older database was not made: " + made.err.toStdString());
}

ScriptRun LegacyDatabase::psql(const QString& sql) {
    return run(u"psql"_qs,
               {u"-X"_qs, u"-q"_qs, u"-At"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs, u"-d"_qs, name(),
                u"-c"_qs, sql},
               scriptEnvironment());
}

QString LegacyDatabase::rows(const QString& table, const QStringList& columns) {
    const QString list = columns.join(u", "_qs);
    // Sorting by every selected column makes the text independent of where rows lie on disk, which
    // an update changes. Rows that tie are identical lines, so their order does not matter.
    const ScriptRun r = psql(u"copy (select %1 from %2 order by %1) to stdout"_qs.arg(list, table));
    if (r.exitCode != 0)
        throw std::runtime_error(r.err.toStdString());
    return r.out;
}

QMap<QString, QStringList> LegacyDatabase::columns() {
    QMap<QString, QStringList> out;
    for (const QString& t : kLegacyTables) {
        const ScriptRun r = psql(
            u"select string_agg(quote_ident(column_name), ' ' order by "
            "ordinal_position) from information_schema.columns where "
            "table_schema = 'public' and table_name = '%1'"_qs.arg(t));
        out.insert(t, r.out.trimmed().split(u' '));
    }
    return out;
}

QMap<QString, QString> LegacyDatabase::snapshot(const QMap<QString, QStringList>& columns) {
    QMap<QString, QString> out;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        out.insert(it.key(), rows(it.key(), it.value()));
    return out;
}

QString LegacyDatabase::dump() {
    return dumpOf(name());
}

QString LegacyDatabase::dumpOf(const QString& database, const QStringList& options) {
    const ScriptRun r =
        run(u"pg_dump"_qs, options + QStringList{u"-d"_qs, database}, scriptEnvironment());
    if (r.exitCode != 0)
        throw std::runtime_error(r.err.toStdString());
    // The dump's one-time guard token differs on every run.
    static const QRegularExpression token(u"^\\\\(un)?restrict .*$"_qs,
                                          QRegularExpression::MultilineOption);
    return QString(r.out).remove(token);
}

ScriptRun LegacyDatabase::provision(const QStringList& arguments,
                                    const std::function<void(qint64)>& whileRunning) {
    return run(u"bash"_qs,
               QStringList{kSource + u"/db/provision.sh"_qs, u"-d"_qs, name()} + arguments,
               scriptEnvironment(), whileRunning);
}

}  // namespace korvel::test
