#pragma once

#include "data/days.h"
#include "data/sql_text.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

namespace korvel {

class Connection;

// What a query and a command share: a name, an SQL text with ":name"
// parameters that keep their values until set again, and the prepared
// statement, made once per text and reused for every run.
class Statement : public QObject {
    Q_OBJECT
  public:
    Statement(Connection& connection, QString name, QString sql);
    ~Statement() override;

    const QString& name() const { return name_; }
    const QString& sql() const { return sql_; }

    // Replacing the text closes a query first; parameter values are kept.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QString& sql);

    void setInteger(const QString& param, int value);
    void setBigInt(const QString& param, qint64 value);
    void setText(const QString& param, const QString& value);
    void setBoolean(const QString& param, bool value);
    void setDay(const QString& param, Day value);
    void setDate(const QString& param, const QDate& value);
    // A timestamp; a null one goes as a NULL of that type.
    void setDateTime(const QString& param, const QDateTime& value);
    void setNull(const QString& param);
    QVariant param(const QString& param) const { return params_.value(param); }

  protected:
    virtual void textAboutToChange() {}
    // Binds every parameter (an unset one is an error) and executes, after
    // the commands the connection holds back, if any.
    QSqlQuery& execute();
    // Whether the connection holds commands back; if so, hands this one over.
    bool deferExecution();
    Connection& connection() const { return connection_; }
    // The text with "?" marks and the values in their order, for running it elsewhere.
    const QString& positionalText() const { return positional_.text; }
    QList<QVariant> boundValues() const;

  private:
    void setValue(const QString& param, QVariant value);
    void textChanged();

    Connection& connection_;
    QString name_;
    QString sql_;
    PositionalSql positional_;
    QHash<QString, QVariant> params_;
    std::optional<QSqlQuery> prepared_;
    int preparedGeneration_ = -1;
};

}  // namespace korvel
