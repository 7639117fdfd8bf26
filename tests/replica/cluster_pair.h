#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace korvel::test {

// Two throwaway clusters on loopback ports: a primary made by scripts/db-start.sh --demo and
// its streaming hot standby made by scripts/standby.sh, both removed at the end. With
// Commits::Synchronous the primary answers a commit only once the standby has it, as a
// region's failover setup does, so that a promoted standby holds every committed change.
class ClusterPair {
  public:
    enum class Commits { Asynchronous, Synchronous };
    explicit ClusterPair(Commits commits = Commits::Asynchronous);
    ~ClusterPair();
    ClusterPair(const ClusterPair&) = delete;
    ClusterPair& operator=(const ClusterPair&) = delete;

    int primaryPort() const { return primaryPort_; }
    int standbyPort() const { return standbyPort_; }
    const QString& password() const { return password_; }  // the superuser's, on both
    const QString& appPassword() const { return appPassword_; }

    // ODBC connection strings to a database of one server, or of the first server of the
    // list that takes writes (libpq's host list through psqlODBC's pqopt).
    static QString at(int port, const QString& database);
    static QString readWriteOf(const QList<int>& ports, const QString& database);

    // Points the environment that TestDatabase reads at the primary, so that a test database
    // is made there (and streams to the standby).
    void makePrimaryTheTestCluster() const;

    // As the superuser on one server; throws with the server's text.
    QVariant scalar(int port, const QString& database, const QString& sql) const;
    void exec(int port, const QString& database, const QString& sql) const;
    // Until the standby has replayed all the primary has written (at most 30 s).
    bool waitForReplay(const QString& database) const;

    void crashPrimary();
    void promoteStandby();

  private:
    void script(const QString& name, const QStringList& arguments) const;

    QTemporaryDir dir_;
    int primaryPort_ = 0;
    int standbyPort_ = 0;
    QString password_;
    QString appPassword_;
};

}  // namespace korvel::test
