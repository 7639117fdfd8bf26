#pragma once

#include "data/connection_settings.h"
#include "data/errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QSqlError;

namespace korvel {

class DeferredCommands;

// The connection was lost while a commit was under way: the transaction may or may not
// have been committed. Only a look at the database after reconnecting can tell.
class CommitInDoubt : public DbError {
  public:
    using DbError::DbError;
};

// The one ODBC connection of the program (conPg). It never prompts. When the
// server drops it, the next statement opens it again: statements re-prepare
// themselves after comparing generation().
class Connection {
  public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DbError with the driver's text; AuthenticationError when the server refused
    // the account or its password.
    void open();
    void ensureOpen();  // opens when closed or known to be lost
    bool isOpen() const;

    // Other settings from now on: the connection closes, and the next statement opens it
    // with them (statements re-prepare themselves).
    void reconfigure(ConnectionSettings settings);

    // DSN=…;DATABASE=…;SERVER=…;PORT=…;UID=… as in effect; never the password.
    QString description();

    const ConnectionSettings& settings() const { return settings_; }
    // The account to open as from now on (a database-mode sign-in); closes the connection.
    void setCredentials(const QString& user, const QString& password);
    // Runs after every successful open, before anything else uses the connection: a
    // shared-mode sign-in belongs to the server session, so a reopened one signs in again.
    void setAfterOpen(std::function<void(Connection&)> step) { afterOpen_ = std::move(step); }
    const std::function<void(Connection&)>& afterOpen() const { return afterOpen_; }
    // Another connection to the same database as the same login as `other` (its settings,
    // account and sign-in step), for work beside it; closes this one.
    void signInLike(const Connection& other);

    QSqlDatabase& database() { return db_; }
    const QString& name() const { return name_; }
    int generation() const { return generation_; }

    // One statement with positional values, read forward only; a driver error is thrown
    // as fail() says. For the few statements that are not named queries of the module.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});

    // Turns a driver error into the exception the program shows. A lost
    // connection is said as such, and marks the connection for reopening.
    [[noreturn]] void fail(const QSqlError& error);

    // With deferCommands, commands wait to be sent with the next statement
    // until the transaction ends (see DeferredCommands).
    void beginTransaction(bool deferCommands = false);
    void commit();  // sends the deferred commands with it
    void rollback();

    bool defersCommands() const { return transaction_ == TransactionKind::DeferringCommands; }
    bool inTransaction() const { return transaction_ != TransactionKind::None; }
    DeferredCommands& deferred() { return *deferred_; }

  private:
    ConnectionSettings settings_;
    QString name_;
    QSqlDatabase db_;
    std::unique_ptr<DeferredCommands> deferred_;
    std::function<void(Connection&)> afterOpen_;
    int generation_ = 0;
    bool lost_ = false;
    enum class TransactionKind { None, Driver, DeferringCommands };
    TransactionKind transaction_ = TransactionKind::None;
};

// All statements of one scope run in one transaction: committed by commit(),
// rolled back when the scope is left without it (an exception on the way).
// With DeferCommands, each command travels with the statement after it (a
// failing one then fails that statement, or the commit); the transaction
// makes that the same outcome as failing at once.
class Transaction {
  public:
    enum class Commands { SendAtOnce, DeferCommands };
    explicit Transaction(Connection& c, Commands commands = Commands::SendAtOnce);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Connection& c_;
    bool done_ = false;
};

}  // namespace korvel
