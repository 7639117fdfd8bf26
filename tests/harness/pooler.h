#pragma once

#include "data/connection_settings.h"

#include <QString>

namespace korvel::test {

// A pgbouncer of its own in front of the test cluster (scripts/pooler-start.sh), for as
// long as the object lives. Settings passed through through() reach the same database
// by way of the pooler; both sign-in modes work through it (the pooler signs in to the
// server with the client's own SCRAM keys).
class Pooler {
  public:
    enum class Mode { Session, Transaction };
    enum class Auth { Query, File };

    explicit Pooler(Mode mode = Mode::Session, Auth auth = Auth::Query);
    ~Pooler();
    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;

    int port() const { return port_; }
    // The same settings with the pooler's port in place of the server's.
    ConnectionSettings through(ConnectionSettings settings) const;
    // The pooler's own log, for a failure message.
    QString log() const;

  private:
    QString name_;
    QString dir_;
    int port_ = 0;
};

}  // namespace korvel::test
