#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

namespace korvel {

class Connection;

// Commands held back to travel with the next statement: the texts go to the
// server joined into one, so a command and the query after it cost one round
// trip instead of two. The server runs them in their order; a failing one
// fails the statement that carries it. Only inside a transaction, which
// makes "it failed later" mean the same as "it failed".
class DeferredCommands {
  public:
    explicit DeferredCommands(Connection& connection) : connection_(connection) {}
    ~DeferredCommands();
    DeferredCommands(const DeferredCommands&) = delete;
    DeferredCommands& operator=(const DeferredCommands&) = delete;

    bool isEmpty() const { return pending_.empty(); }
    void add(const QString& positionalText, QList<QVariant> values);
    void discard() { pending_.clear(); }

    // Sends the held commands, then `positionalText` (a query; may be empty),
    // as one statement. Returns it positioned at the query's result.
    QSqlQuery& send(const QString& positionalText, const QList<QVariant>& values);

    // Prepared joined texts kept for reuse; bounded, since their count
    // depends on the shape of the work.
    static constexpr int kPreparedKept = 64;

  private:
    struct Pending {
        QString text;
        QList<QVariant> values;
    };

    QSqlQuery& prepared(const QString& text);

    Connection& connection_;
    std::vector<Pending> pending_;
    QHash<QString, QSqlQuery> prepared_;
    int preparedGeneration_ = -1;
};

}  // namespace korvel
