#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

namespace korvel {

// A shared-mode sign-in as the server takes it (db/access.sql): the server names the
// login's salt and a nonce for this attempt, the program answers with a proof over that
// nonce, and reads the verdict back in a later statement. The connection must be in
// autocommit: the answer has to be on record before its verdict can be read.
struct SignInReply {
    QSqlError error;  // a database error (the outcome is then empty)
    QString outcome;  // accepted, no-match, locked, not-authorised
    int moId = 0;
    int lvl = -1;
    QString name, scode, inn, ogrn;
};

// clientKey(salt, iterations): the ClientKey of the typed password under that salt.
SignInReply signInShared(QSqlDatabase db, const QString& login,
                         const std::function<QByteArray(const QByteArray&, int)>& clientKey);

// Whether the connection's server session is its own for as long as it lives: through
// a pooler in transaction (or statement) pooling another client gets it between two
// transactions, with whatever sign-in it holds. A second connection made with the same
// settings must not land on the same server session, nor (shared account) find a
// sign-in. Empty when all is well, else the refusal text.
QString pooledConnectionProblem(QSqlDatabase db, bool sharedAccount);

inline const QString kTransactionPoolingText =
    u"Соединение с сервером идёт через пул соединений, который передаёт сеанс сервера "
    "другим клиентам между транзакциями (режим transaction или statement). Вход в таком "
    "режиме не может быть привязан к соединению и закрыт. Администратору: переведите пул "
    "в режим сеансов (pgbouncer: pool_mode = session)."_qs;

}  // namespace korvel
