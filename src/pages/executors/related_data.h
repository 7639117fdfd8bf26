#pragma once

#include <QStringList>

namespace korvel {

// The check run before an organisation is deleted: the lines of a statement
// that returns a row while a recorded event names the organisation as its
// executor or an IPRA names it as responsible. The id is written into the
// text as an integer; no typed text ever goes there.
QStringList relatedDataCheck(int id);

// Runs the check on adoqTmp and returns its row count (the query is closed
// again whatever happens).
int relatedDataCount(int id);

// What else names the organisation: the logins that act for it and the sender
// names matched to it. Either keeps it from being deleted.
struct OrganisationUsers {
    int logins = 0;
    int matchedNames = 0;
};
OrganisationUsers organisationUsers(int id);

// The refusal naming what refers to the organisation; empty when nothing does.
QString organisationUsersRefusal(const OrganisationUsers& users);

}  // namespace korvel
