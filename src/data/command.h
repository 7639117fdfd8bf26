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
};

}  // namespace korvel
