#pragma once

#include "data/days.h"

#include <QString>
#include <QtGlobal>

namespace korvel {

// The three conversions of IPRA values. Each throws ConversionError with the message the
// user sees ("'<text>' is not a valid ...") when the text is not of its kind.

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
