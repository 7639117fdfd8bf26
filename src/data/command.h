#pragma once

#include "data/statement.h"

namespace korvel {

// A command (adoc…): a statement that returns no rows. Outside a Transaction
// each execution commits on its own.
class Command : public Statement {
    Q_OBJECT
  public:
    using Statement::Statement;
    // Number of rows the statement touched; kNotYetKnown when the transaction
    // defers commands (it is sent with the next statement).
    int execute();
    static constexpr int kNotYetKnown = -1;
    // Runs now, even where the transaction defers commands (the held ones travel with it),
    // and returns the rows this statement touched. A write that decides by the count (one
    // conditioned on the row being as the user saw it) uses this: "unknown" never passes
    // for "done", so a driver that cannot tell is an error.
    int executeCounted();
};

}  // namespace korvel
