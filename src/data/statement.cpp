/*
 * Holds an SQL text with named parameters and runs it as a prepared query with positional ones.
 * Text changes pass through setSql, which refreshes the positional form and drops the prepared
 * query. The setters meet in setValue, and boundValues puts their values in order for
 * deferExecution or execute.
 */
#include "data/statement.h"

#include "data/connection.h"
#include "data/deferred_commands.h"
#include "data/errors.h"

#include <QSqlError>

namespace korvel {

Statement::Statement(Connection& connection, QString name, QString sql)
    : connection_(connection), name_(std::move(name)), sql_(std::move(sql)) {
    setObjectName(name_);
    positional_ = toPositional(sql_);
}

Statement::~Statement() = default;

void Statement::clearSql() {
    setSql(QString());
}

// The whole text is scanned again, so a quote or comment may span lines. A parameter can be set
// only after its line is added.
void Statement::addSql(const QString& line) {
    setSql(sql_.isEmpty() ? line : sql_ + u'\n' + line);
}

void Statement::setSql(const QString& sql) {
    textAboutToChange();
    sql_ = sql;
    textChanged();
}

void Statement::textChanged() {
    positional_ = toPositional(sql_);
    prepared_.reset();
}

// The name is given without its colon and must occur in the current text; one value serves each
// place where it occurs.
void Statement::setValue(const QString& param, QVariant value) {
    if (!positional_.names.contains(param))
        throw DbError(
            QStringLiteral("%1: параметр :%2 отсутствует в тексте запроса").arg(name_, param));
    params_.insert(param, std::move(value));
}

void Statement::setInteger(const QString& p, int v) {
    setValue(p, QVariant(v));
}
void Statement::setBigInt(const QString& p, qint64 v) {
    setValue(p, QVariant(v));
}
void Statement::setText(const QString& p, const QString& v) {
    // An empty text is a value, not NULL: a null QString would bind as NULL.
    setValue(p, QVariant(v.isNull() ? QStringLiteral("") : v));
}
void Statement::setBoolean(const QString& p, bool v) {
    setValue(p, QVariant(v));
}
void Statement::setDay(const QString& p, Day v) {
    setValue(p, QVariant(dateOfDay(v)));
}
void Statement::setDate(const QString& p, const QDate& v) {
    setValue(p, QVariant(v));
}
void Statement::setDateTime(const QString& p, const QDateTime& v) {
    setValue(p, v.isValid() ? QVariant(v) : QVariant(QMetaType::fromType<QDateTime>()));
}
void Statement::setNull(const QString& p) {
    setValue(p, QVariant(QMetaType(QMetaType::QString)));
}

// Gives one value per "?": for "a = :x or b = :x" the value of x appears twice. Values left from
// an earlier text are ignored.
QList<QVariant> Statement::boundValues() const {
    QList<QVariant> values;
    values.reserve(positional_.names.size());
    for (const QString& n : positional_.names) {
        const auto it = params_.constFind(n);
        if (it == params_.constEnd())
            throw DbError(QStringLiteral("%1: не задан параметр :%2").arg(name_, n));
        values.append(*it);
    }
    return values;
}

// On true the command is already handed over, so running it as well would repeat it.
bool Statement::deferExecution() {
    if (!connection_.defersCommands())
        return false;
    connection_.deferred().add(positional_.text, boundValues());
    return true;
}

QSqlQuery& Statement::execute() {
    connection_.ensureOpen();
    const QList<QVariant> values = boundValues();
    // With commands held back, this text goes out along with them, and the query returned is not
    // prepared_.
    if (!connection_.deferred().isEmpty())
        return connection_.deferred().send(positional_.text, values);
    // A query prepared under another generation of the connection is made anew.
    if (!prepared_ || preparedGeneration_ != connection_.generation()) {
        prepared_.emplace(connection_.database());
        prepared_->setForwardOnly(true);
        if (!prepared_->prepare(positional_.text)) {
            const QSqlError e = prepared_->lastError();
            // The error is copied first, as reset destroys the query; an unprepared one must not
            // be reused by the next run.
            prepared_.reset();
            connection_.fail(e);
        }
        preparedGeneration_ = connection_.generation();
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        prepared_->bindValue(int(i), values.at(i));
    if (!prepared_->exec())
        connection_.fail(prepared_->lastError());
    // The reference lasts until the text changes or the query is prepared again; another run
    // replaces its results.
    return *prepared_;
}

}  // namespace korvel
