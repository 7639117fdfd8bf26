#include "data/connection.h"

#include "data/connection_string.h"
#include "data/deferred_commands.h"
#include "data/errors.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace korvel {

namespace {

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool meansLostConnection(const QSqlError& e) {
    // SQLSTATE class 08 is "connection exception"; psqlODBC also says it in words.
    const QString all = e.text() + u' ' + e.nativeErrorCode();
    return e.nativeErrorCode().startsWith(u"08") ||
           all.contains(u"connection has been lost", Qt::CaseInsensitive) ||
           all.contains(u"server closed the connection", Qt::CaseInsensitive) ||
           all.contains(u"no connection to the server", Qt::CaseInsensitive) ||
           all.contains(u"could not send data", Qt::CaseInsensitive);
}

bool meansRefusedAccount(const QSqlError& e) {
    // SQLSTATE class 28 is the class of refused authorisation; at connection time
    // psqlODBC reports the server's words under a state of its own.
    const QString all = e.text() + u' ' + e.nativeErrorCode();
    return e.nativeErrorCode().startsWith(u"28") ||
           all.contains(u"password authentication failed", Qt::CaseInsensitive) ||
           all.contains(u"authentication failed for user", Qt::CaseInsensitive) ||
           all.contains(QRegularExpression(QStringLiteral("role \"[^\"]*\" does not exist"))) ||
           all.contains(
               QRegularExpression(QStringLiteral("role \"[^\"]*\" is not permitted to log in")));
}

// Without keepalives a server host that vanished mid-statement leaves the client waiting
// for hours (the system's default is two hours of silence before the first probe).
QString connectionString(const ConnectionSettings& s) {
    return OdbcConnectionText(s.dataSource, s.keepaliveSeconds);
}

bool meansStatementTimeout(const QSqlError& e) {
    // SQLSTATE 57014 is also a cancel; the server's words tell the timeout apart.
    return e.text().contains(u"statement timeout", Qt::CaseInsensitive);
}

// No such table, view or function: in a statement of the program itself this means a
// database provisioned by an older version. The driver gives no SQLSTATE here (its native
// code is 1), so the server's words tell, in English or Russian.
bool meansMissingObject(const QSqlError& e) {
    static const QRegularExpression missing(QStringLiteral(
        "(relation|function) \\S.* does not exist|(отношение|функция) \\S.* не существует"));
    return e.text().contains(missing);
}

// What failed and what to check, then the driver's own words. A connection
// string may hold a password, so only a data-source name is quoted.
QString openFailureText(const ConnectionSettings& s, const QString& driverText) {
    const QString source = s.dataSource.contains(u'=')
                               ? u"по строке подключения ODBC"_qs
                               : u"через источник данных ODBC «%1»"_qs.arg(s.dataSource);
    QString text =
        u"Не удалось соединиться с базой данных %1 от имени пользователя «%2». "
        "Проверьте, что источник данных описан в настройках ODBC, что сервер базы "
        "данных запущен и доступен по сети, что имя пользователя и пароль верны."_qs.arg(source,
                                                                                         s.user);
    if (!driverText.isEmpty())
        text += u"\nСообщение драйвера: "_qs + driverText;
    return text;
}

}  // namespace

Connection::Connection(ConnectionSettings settings)
    : settings_(std::move(settings)), deferred_(std::make_unique<DeferredCommands>(*this)) {
    static QAtomicInt counter;
    name_ = QStringLiteral("korvel-%1").arg(counter.fetchAndAddRelaxed(1));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    if (!db_.isValid())
        throw DbError(QStringLiteral("Драйвер QODBC недоступен (пакет libqt6sql6-odbc)"));
    db_.setDatabaseName(connectionString(settings_));
    db_.setUserName(settings_.user);
    db_.setPassword(settings_.password);
    // The driver must never ask for credentials on its own.
    db_.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
}

Connection::~Connection() {
    deferred_.reset();  // its prepared statements go before the connection
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::open() {
    deferred_->discard();
    transaction_ = TransactionKind::None;
    if (db_.isOpen())
        db_.close();
    if (!db_.open()) {
        const QSqlError e = db_.lastError();
        if (meansRefusedAccount(e))
            throw AuthenticationError(openFailureText(settings_, errorText(e)));
        throw DbError(openFailureText(settings_, errorText(e)));
    }
    ++generation_;
    lost_ = false;
    if (settings_.statementTimeoutSeconds > 0) {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("set statement_timeout = %1")
                        .arg(qint64(settings_.statementTimeoutSeconds) * 1000))) {
            const QSqlError e = q.lastError();
            db_.close();
            throw DbError(errorText(e));
        }
    }
    if (afterOpen_) {
        try {
            afterOpen_(*this);
        } catch (...) {
            db_.close();
            throw;
        }
    }
}

void Connection::setCredentials(const QString& user, const QString& password) {
    deferred_->discard();
    transaction_ = TransactionKind::None;
    if (db_.isOpen())
        db_.close();
    settings_.user = user;
    settings_.password = password;
    db_.setUserName(user);
    db_.setPassword(password);
}

void Connection::reconfigure(ConnectionSettings settings) {
    deferred_->discard();
    transaction_ = TransactionKind::None;
    if (db_.isOpen())
        db_.close();
    settings_ = std::move(settings);
    db_.setDatabaseName(connectionString(settings_));
    db_.setUserName(settings_.user);
    db_.setPassword(settings_.password);
    lost_ = false;
}

void Connection::signInLike(const Connection& other) {
    reconfigure(other.settings_);
    afterOpen_ = other.afterOpen_;
}

void Connection::ensureOpen() {
    if (!db_.isOpen() || lost_)
        open();
}

bool Connection::isOpen() const {
    return db_.isOpen() && !lost_;
}

QString Connection::description() {
    ensureOpen();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "select current_database(), coalesce(host(inet_server_addr()), 'localhost'), "
            "coalesce(inet_server_port(), 5432), current_user")) ||
        !q.next())
        fail(q.lastError());
    QString dsn;
    if (!settings_.dataSource.contains(u'='))
        dsn = QStringLiteral("DSN=%1;").arg(settings_.dataSource);
    return QStringLiteral("%1DATABASE=%2;SERVER=%3;PORT=%4;UID=%5;")
        .arg(dsn, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             q.value(3).toString());
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& values) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError());
    return q;
}

void Connection::fail(const QSqlError& error) {
    const QString text = errorText(error);
    if (meansLostConnection(error)) {
        lost_ = true;
        throw ConnectionLost(text);
    }
    if (meansStatementTimeout(error))
        throw DbError(QStringLiteral("Сервер базы данных не выполнил оператор за %1 с: его "
                                     "задержал другой сеанс или сервер перегружен.\n"
                                     "Сообщение драйвера: %2")
                          .arg(settings_.statementTimeoutSeconds)
                          .arg(text));
    if (meansMissingObject(error))
        throw DbError(QStringLiteral("В базе данных нет таблицы или функции, которую ждёт эта "
                                     "версия программы: база данных создана более старой "
                                     "версией. Обновите её схему (korvel-provision).\n"
                                     "Сообщение драйвера: %1")
                          .arg(text));
    // The driver's words (often the server's, in English) after a sentence of the program.
    throw DbError(text.isEmpty() ? QStringLiteral("Ошибка базы данных")
                                 : QStringLiteral("База данных не выполнила оператор.\n"
                                                  "Сообщение драйвера: %1")
                                       .arg(text));
}

void Connection::beginTransaction(bool deferCommands) {
    ensureOpen();
    if (!db_.transaction())
        fail(db_.lastError());
    transaction_ = deferCommands ? TransactionKind::DeferringCommands : TransactionKind::Driver;
}

void Connection::commit() {
    // On a failure the transaction stays known as it is, for the rollback that ends it.
    try {
        if (transaction_ == TransactionKind::DeferringCommands && !deferred_->isEmpty()) {
            // COMMIT travels with the last commands; the driver sees the transaction ended
            // and has nothing left to send.
            deferred_->add(QStringLiteral("COMMIT"), {});
            deferred_->send(QString(), {}).finish();
        }
        if (!db_.commit())
            fail(db_.lastError());
    } catch (const DbError& e) {
        // The server may have committed and its answer been lost on the way.
        if (lost_)
            throw CommitInDoubt(e.text());
        throw;
    }
    transaction_ = TransactionKind::None;
}

void Connection::rollback() {
    transaction_ = TransactionKind::None;
    deferred_->discard();
    if (db_.isOpen() && !lost_)
        db_.rollback();
}

Transaction::Transaction(Connection& c, Commands commands) : c_(c) {
    c_.beginTransaction(commands == Commands::DeferCommands);
}

Transaction::~Transaction() {
    if (!done_)
        c_.rollback();
}

void Transaction::commit() {
    c_.commit();  // when it fails, leaving the scope rolls back
    done_ = true;
}

}  // namespace korvel
