#pragma once

#include <QString>

namespace korvel::bench {

// SQL that the IPRA fills begin with: the sender names as a coordinator has matched them,
// and the temporary table fill_names of surnames, first names, patronymics, senders,
// streets and places that the fills draw the people and their addresses from.
QString FillNamesSql();

}  // namespace korvel::bench
