#pragma once

#include "lists/sql_condition.h"

namespace korvel {

// The condition on kv_ipra_mo (or prg) rows that the search field of the
// list pages puts into the list's SQL. What it finds:
// - a SNILS by its digits alone, from the first digit on ("12345678901" and
//   "123-456-789 01" find "123-456-789 01");
// - surname, name and patronymic, each word the start of the next of them,
//   letter case aside and ё read as е ("иванов и" finds Иванов Иван …);
// - the IPRA number and the protocol number containing the text;
// - the document Id starting with the text.
// The text is never part of the SQL: it travels in parameters, and LIKE
// patterns match it literally. Blank text gives no condition.
SqlCondition ipraSearchCondition(const QString& text);

}  // namespace korvel
