#pragma once

#include "data/connection_settings.h"

#include <QString>

namespace korvel {

// The answer to "can the program reach its database with these settings?": a connection
// of its own is opened and asked for the program's version row. text says in Russian what
// failed and what to check, then the driver's own words; or what was reached.
struct ConnectionCheck {
    bool ok = false;
    QString text;
};

ConnectionCheck checkConnection(const ConnectionSettings& settings);

// The Russian sentence for a driver's message of a failed connection: what failed, what
// to check. Empty when the message is not one of those known.
QString connectionFailureReason(const QString& driverText, const ConnectionSettings& settings);

}  // namespace korvel
