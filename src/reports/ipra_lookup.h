#pragma once

#include <QString>

namespace korvel {

class Connection;

// The id of the IPRA with this number (as it stands, blanks around it ignored) among those
// of organisation orgId (0: any). Throws Error when there is none or more than one.
int FindIpraByNumber(Connection& connection, const QString& number, int orgId);

}  // namespace korvel
