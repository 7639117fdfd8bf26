/*
 * Relays TCP traffic between a database client and its server and can break a connection around a
 * chosen commit. The relay and its sockets live on their own thread, while the test's thread arms
 * a cut through shared members. Clients reach it through a connection string rewritten by
 * throughProxy.
 */
#include "harness/cutting_proxy.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace korvel::test {

class CuttingProxy::Relay : public QObject {
  public:
    Relay(CuttingProxy& owner, QString host, quint16 port)
        : owner_(owner), host_(std::move(host)), port_(port) {}

    // Runs on the relay's thread, so the server and its sockets belong there. Port 0 lets the
    // system choose a free one, which is returned.
    quint16 listen() {
        server_ = new QTcpServer(this);
        server_->listen(QHostAddress::LocalHost, 0);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_->nextPendingConnection()) {
                if (owner_.refuseNew_.load()) {
                    client->abort();
                    client->deleteLater();
                    continue;
                }
                relay(client);
            }
        });
        return server_->serverPort();
    }

  private:
    void relay(QTcpSocket* client) {
        auto* server = new QTcpSocket(this);
        client->setParent(this);
        // Shared by both read handlers of this one connection: the client side sets it, the server
        // side acts on it.
        auto answerCuts = std::make_shared<bool>(false);
        auto closeBoth = [client, server] {
            client->abort();
            server->abort();
            // Deletion is deferred because this runs inside a signal of one of these sockets.
            client->deleteLater();
            server->deleteLater();
        };
        connect(client, &QTcpSocket::readyRead, this, [=, this] {
            const QByteArray data = client->readAll();
            // Counts received chunks holding the marker, not single occurrences. With a count of
            // 2, the first lowers it to 1 and passes; the second takes it to 0 and cuts. At 0 the
            // relay only forwards.
            if (owner_.commitsToCut_.load() > 0 && data.contains(owner_.marker()) &&
                owner_.commitsToCut_.fetch_sub(1) == 1) {
                owner_.cutDone_ = true;
                if (Cut(owner_.how_.load()) == Cut::BeforeCommit) {
                    closeBoth();
                    return;
                }
                *answerCuts = true;
            }
            server->write(data);
        });
        connect(server, &QTcpSocket::readyRead, this, [=] {
            const QByteArray data = server->readAll();
            if (*answerCuts) {
                closeBoth();  // the server has committed and answered; the answer is lost
                return;
            }
            client->write(data);
        });
        // Unlike abort, disconnectFromHost first sends what is still waiting to be written.
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        server->connectToHost(host_, port_);
    }

    CuttingProxy& owner_;
    QString host_;
    quint16 port_;
    QTcpServer* server_ = nullptr;
};

namespace {

// Returns the text up to the next semicolon, or an empty string if the name is missing.
QString attribute(const QString& dataSource, const QString& name) {
    const QRegularExpression pattern(name + u"=([^;]*)"_qs,
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(dataSource).captured(1);
}

}  // namespace

CuttingProxy::CuttingProxy(const QString& dataSource) {
    relay_ = new Relay(*this, attribute(dataSource, u"SERVER"_qs),
                       quint16(attribute(dataSource, u"PORT"_qs).toUInt()));
    // Must precede listen, and the relay has no parent, since Qt refuses to move an object that
    // has one.
    relay_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, relay_, &QObject::deleteLater);
    thread_.start();
    // Blocks until port_ is set, so the thread must already be running.
    QMetaObject::invokeMethod(
        relay_, [this] { port_ = relay_->listen(); }, Qt::BlockingQueuedConnection);
}

CuttingProxy::~CuttingProxy() {
    thread_.quit();
    // Waiting keeps the members that the relay refers to alive until its thread has ended.
    thread_.wait();
}

void CuttingProxy::cutAt(const QByteArray& marker, int nth, Cut how) {
    {
        const std::lock_guard lock(markerMutex_);
        marker_ = marker;
    }
    how_ = int(how);
    cutDone_ = false;
    // Set last, since a count above 0 arms the cut: marker, kind and flag must already be in
    // place. The count starts at 1 for the next match.
    commitsToCut_ = nth;
}

// Replaces only keys already present; everything else in the string is kept.
QString CuttingProxy::throughProxy(const QString& dataSource) const {
    QString text = dataSource;
    text.replace(QRegularExpression(u"SERVER=[^;]*"_qs, QRegularExpression::CaseInsensitiveOption),
                 u"SERVER=127.0.0.1"_qs);
    text.replace(QRegularExpression(u"PORT=[^;]*"_qs, QRegularExpression::CaseInsensitiveOption),
                 u"PORT=%1"_qs.arg(port_));
    return text;
}

}  // namespace korvel::test
