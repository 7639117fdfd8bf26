#pragma once

#include "data/days.h"
#include "data/errors.h"

#include <QString>
#include <QtGlobal>

namespace korvel {

// The three conversions of IPRA values. Each throws ValueKindError with the message the
// user sees ("'<text>' is not a valid ...") when the text is not of its kind.

// A text that is not of the kind asked for; expected() says in Russian what was, for a
// message that must not be English alone.
class ValueKindError : public ConversionError {
  public:
    ValueKindError(const QString& text, QString expected)
        : ConversionError(text), expected_(std::move(expected)) {}
    const QString& expected() const noexcept { return expected_; }

  private:
    QString expected_;
};

// yyyy-mm-dd (month and day may have one digit), optionally followed by blanks (space, tab,
// CR, LF). Nothing before the date, nothing else after it: a time part is an error.
// 0001-01-01 is valid and gives kEndless.
Day DateValue(const QString& text);

// An optional sign and decimal digits within the signed 32-bit range; no blanks, no hex.
qint32 IntegerValue(const QString& text);

// "true" or "false" in any letter case, or a decimal number ("1", "-2", "0.5"): any
// number other than zero is true. No blanks around it.
bool BooleanValue(const QString& text);

}  // namespace korvel
