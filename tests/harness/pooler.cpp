/*
 * Starts and stops a pooler by running the shell scripts under bash and reading what they print.
 * The constructor learns the port from the start script's output, through() puts that port into a
 * connection string, and the destructor stops the same pooler by its name.
 */
#include "harness/pooler.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>

namespace korvel::test {

namespace {

QString script(const char* name) {
    return QStringLiteral(KORVEL_SOURCE_DIR "/scripts/") + QString::fromLatin1(name);
}

QString run(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"bash"_qs, arguments);
    // waitForFinished is also false when bash could not start. With the channels merged, the
    // script's error output ends up in the exception's text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((u"cannot run "_qs + arguments.join(u' ') + u": "_qs +
                                  QString::fromLocal8Bit(p.readAll()))
                                     .toStdString());
    return QString::fromLocal8Bit(p.readAll());
}

}  // namespace

Pooler::Pooler(Mode mode, Auth auth) {
    static std::atomic<int> serial{0};
    dir_ = qEnvironmentVariable("KORVEL_DB_DIR");
    if (dir_.isEmpty())
        throw std::runtime_error("KORVEL_DB_DIR is not set: run the tests through scripts/test.sh");
    // The process id and a running number keep poolers apart: the second one of process 4120 is
    // t4120-1.
    name_ = u"t%1-%2"_qs.arg(QCoreApplication::applicationPid()).arg(serial++);
    const QString out = run({script("pooler-start.sh"), u"--name"_qs, name_, u"--mode"_qs,
                             mode == Mode::Session ? u"session"_qs : u"transaction"_qs,
                             u"--auth"_qs, auth == Auth::Query ? u"query"_qs : u"file"_qs, dir_});
    const auto m = QRegularExpression(u"on 127\\.0\\.0\\.1:(\\d+)"_qs).match(out);
    if (!m.hasMatch())
        throw std::runtime_error((u"pooler-start.sh said: "_qs + out).toStdString());
    port_ = m.captured(1).toInt();
}

Pooler::~Pooler() {
    try {
        run({script("pooler-stop.sh"), u"--name"_qs, name_, dir_});
    } catch (const std::exception&) {
        // The cluster's folder goes at the end of the run anyway.
    }
}

ConnectionSettings Pooler::through(ConnectionSettings settings) const {
    static const QRegularExpression portKey(u"PORT=\\d+"_qs,
                                            QRegularExpression::CaseInsensitiveOption);
    // Works on a copy, so the caller's settings keep the server's port. A data source without a
    // PORT key comes back unchanged.
    settings.dataSource.replace(portKey, u"PORT=%1"_qs.arg(port_));
    return settings;
}

QString Pooler::log() const {
    // A `location` file in the folder, when there is one, names the place where the logs really
    // are. A log that cannot be opened gives an empty text.
    QString base = dir_;
    QFile location(dir_ + u"/location"_qs);
    if (location.open(QIODevice::ReadOnly))
        base = QString::fromLocal8Bit(location.readAll()).trimmed();
    QFile f(base + u"/pooler-"_qs + name_ + u"/pgbouncer.log"_qs);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace korvel::test
