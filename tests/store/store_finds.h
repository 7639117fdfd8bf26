#pragma once

namespace korvel {

// How the store learns whether a row is stored already.
//  AsWritten: every find is sent to the database.
//  KnownRows: below a programme or person the store has just created, the only rows are
//  those it has written since (they reference their parent by a foreign key, and no one
//  else knows the new key yet), so a find whose answer that settles is not sent. The rows
//  stored are the same either way.
enum class StoreFinds { AsWritten, KnownRows };

}  // namespace korvel
