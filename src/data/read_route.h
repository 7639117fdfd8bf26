#pragma once

#include "data/connection.h"

#include <QString>
#include <memory>

namespace korvel {

// Where the heavy reads go (reports and their exports): the hot standby of
// connection/read_dsn once it has replayed everything the primary had committed when the
// read began, so that a report shows what the desk has just saved; otherwise the primary
// itself, with a notice saying why. Opens the standby as the primary's account.
class ReadRoute {
  public:
    explicit ReadRoute(Connection& primary);
    ~ReadRoute();
    ReadRoute(const ReadRoute&) = delete;
    ReadRoute& operator=(const ReadRoute&) = delete;

    struct Choice {
        Connection& connection;
        QString notice;  // empty when the read goes where the settings send it
    };
    // Throws only what the primary throws.
    Choice choose();

  private:
    // Empty when the standby has caught up; the reason it cannot be used otherwise.
    QString standbyProblem(const QString& primaryLsn);

    Connection& primary_;
    std::unique_ptr<Connection> standby_;
};

}  // namespace korvel
