#pragma once

#include "records/prg.h"

#include <QMap>
#include <QString>

namespace korvel {

// Every field of a record as text, by its path: "lastName", "owner.addresses[0].place",
// "eventGroups[1].need", ... Dates read dd.MM.yyyy, booleans true/false. An absent person is
// "owner" = "none"; list sizes are given as "owner.addresses" = "2". Comparing two such maps
// compares two records field by field.
QMap<QString, QString> RecordFields(const TPRG& record);

}  // namespace korvel
