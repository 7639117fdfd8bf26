#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// Every failure a user action can meet travels as one of these up to the
// single catch point of that action (see platform/action.h), which shows
// text() in a modal message box.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

  private:
    QString text_;
};

// The driver or the database refused something (bad SQL, constraint, lost connection).
class DbError : public Error {
  public:
    using Error::Error;
};

// The connection went while a statement ran. text() says so and gives the driver's words;
// a screen adds what its user may do (screenText()), a scheduled run has nobody to ask.
class ConnectionLost : public DbError {
  public:
    // `after`: lines that follow the driver's words (the file being stored, say).
    explicit ConnectionLost(const QString& driverText, const QString& after = {})
        : DbError(QStringLiteral("Соединение с базой данных потеряно.\nСообщение драйвера: %1%2")
                      .arg(driverText, after)),
          driverText_(driverText),
          after_(after) {}
    const QString& driverText() const noexcept { return driverText_; }
    QString screenText() const {
        return QStringLiteral(
                   "Соединение с базой данных потеряно. Повторите действие: "
                   "соединение будет открыто заново.\nСообщение драйвера: %1%2")
            .arg(driverText_, after_);
    }

  private:
    QString driverText_;
    QString after_;
};

// The server refused the account or its password (SQLSTATE 28000, 28P01).
class AuthenticationError : public DbError {
  public:
    using DbError::DbError;
};

// A value could not be read as the kind asked for (NULL or malformed text).
class ConversionError : public Error {
  public:
    using Error::Error;
};

}  // namespace korvel

namespace korvel {

// The connection settings are missing or unusable; the text names the setting.
class SettingsError : public Error {
  public:
    using Error::Error;
};

}  // namespace korvel
