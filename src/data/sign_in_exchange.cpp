/*
 * Runs the shared sign-in over an open connection and checks whether that connection keeps a
 * server session to itself. The sign-in takes three statements in order, salt and nonce, then
 * proof, then verdict, and an early return leaves the outcome empty.
 */
#include "data/sign_in_exchange.h"

#include "data/password_secret.h"

#include <QAtomicInt>
#include <QSqlQuery>
#include <QVariant>

namespace korvel {

SignInReply signInShared(QSqlDatabase db, const QString& login,
                         const std::function<QByteArray(const QByteArray&, int)>& clientKey) {
    SignInReply reply;
    QSqlQuery q(db);
    q.prepare(u"select salt, iterations, nonce from korvel_sign_in_salt(?)"_qs);
    q.addBindValue(login);
    if (!q.exec() || !q.next()) {
        reply.error = q.lastError();
        return reply;
    }
    const QByteArray salt = QByteArray::fromBase64(q.value(0).toString().toLatin1());
    const int iterations = q.value(1).toInt();
    const QByteArray nonce = QByteArray::fromBase64(q.value(2).toString().toLatin1());
    q.finish();
    // The proof covers this attempt's nonce, so one from an earlier attempt does not fit. The
    // password itself is not sent.
    const QByteArray proof = signInProof(clientKey(salt, iterations), login, nonce);

    q.prepare(u"select korvel_sign_in(?, ?)"_qs);
    q.addBindValue(login);
    q.addBindValue(QString::fromLatin1(proof.toBase64()));
    if (!q.exec()) {
        reply.error = q.lastError();
        return reply;
    }
    q.finish();
    if (!q.exec(u"select outcome, mo_id, lvl, name, scode, inn, ogrn from "
                "korvel_sign_in_result()"_qs) ||
        !q.next()) {
        reply.error = q.lastError();
        return reply;
    }
    reply.outcome = q.value(0).toString();
    reply.moId = q.value(1).toInt();
    // A NULL level becomes -1, because toInt would turn it into 0.
    reply.lvl = q.value(2).isNull() ? -1 : q.value(2).toInt();
    reply.name = q.value(3).toString();
    reply.scode = q.value(4).toString();
    reply.inn = q.value(5).toString();
    reply.ogrn = q.value(6).toString();
    return reply;
}

QString pooledConnectionProblem(QSqlDatabase db, bool sharedAccount) {
    static QAtomicInt serial;
    QSqlQuery own(db);
    if (!own.exec(u"select pg_backend_pid()"_qs) || !own.next())
        return {};  // the caller's own next statement reports the error
    const int pid = own.value(0).toInt();
    own.finish();
    // Connections are registered by name, so the counter keeps two probes from sharing one.
    const QString name = u"korvel-probe-%1"_qs.arg(serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        // The block ends the probe's handle and query before removeDatabase, which needs them
        // gone.
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(db, name);
        if (probe.open()) {
            QSqlQuery q(probe);
            // The first connection is still open, so an equal pid means both share one server
            // session. With a shared account, a level on a brand-new connection is someone's
            // earlier sign-in.
            if (q.exec(u"select pg_backend_pid(), korvel_level() is not null"_qs) && q.next() &&
                (q.value(0).toInt() == pid || (sharedAccount && q.value(1).toBool())))
                problem = kTransactionPoolingText;
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

}  // namespace korvel
