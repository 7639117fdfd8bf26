#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

namespace korvel::test {

// A TCP relay between the program and the database server that can cut the connection at a
// commit, as a network that fails at the worst moment would: either before the server sees
// the COMMIT (nothing is committed) or once the server has answered it (committed, and the
// answer lost). Every connection made after the cut is relayed as usual.
class CuttingProxy {
  public:
    enum class Cut { BeforeCommit, AfterCommitAnswered };

    // Relays to the server that `dataSource` (…;SERVER=…;PORT=…;…) names.
    explicit CuttingProxy(const QString& dataSource);
    ~CuttingProxy();

    quint16 port() const { return port_; }
    // Cuts at the `nth` COMMIT sent from now on (1: the next one), once.
    void cutAtCommit(int nth, Cut how) { cutAt("COMMIT", nth, how); }
    // The same at the `nth` message holding `marker`: a statement that commits on its own
    // is its own commit (its bound values name what it stores).
    void cutAt(const QByteArray& marker, int nth, Cut how);
    bool hasCut() const { return cutDone_.load(); }
    // From now on a new connection is closed at once, as by a server that takes no more;
    // those open are relayed as before.
    void refuseNewConnections() { refuseNew_ = true; }
    // New connections are relayed again, as by a server back from its recovery.
    void acceptNewConnections() { refuseNew_ = false; }

    // `dataSource` (…;SERVER=…;PORT=…;…) with the server and port of this relay.
    QString throughProxy(const QString& dataSource) const;

    class Relay;  // lives in the relay's thread

  private:
    QByteArray marker() {
        const std::lock_guard lock(markerMutex_);
        return marker_;
    }

    QThread thread_;
    Relay* relay_ = nullptr;
    quint16 port_ = 0;
    std::mutex markerMutex_;
    QByteArray marker_;
    std::atomic<int> commitsToCut_{0};
    std::atomic<int> how_{0};
    std::atomic<bool> cutDone_{false};
    std::atomic<bool> refuseNew_{false};
};

}  // namespace korvel::test
