#pragma once

#include "data/days.h"

#include <QString>
#include <QVariant>

namespace korvel {

// A column value of the current row. It may be NULL; reading a NULL (or a
// text that is not a number or date) as a number, text or date is an error
// that names the column, never a silent zero.
class Field {
  public:
    Field(QString column, QVariant value) : column_(std::move(column)), value_(std::move(value)) {}

    bool isNull() const { return value_.isNull() || !value_.isValid(); }
    const QVariant& value() const { return value_; }
    const QString& column() const { return column_; }

    int asInteger() const;
    QString asString() const;
    Day asDay() const;
    QDate asDate() const { return dateOfDay(asDay()); }
    bool asBoolean() const;

    // Text for display: empty for NULL, dates as DD.MM.YYYY.
    QString displayText() const;

  private:
    [[noreturn]] void nullError(const char* kind) const;

    QString column_;
    QVariant value_;
};

// Display text of a raw result value (shared with the grid models).
QString displayTextOf(const QVariant& value);

}  // namespace korvel
