#pragma once

#include <QDate>
#include <QString>

namespace korvel {

// A wrong command line of "korvel report": the text says what is wrong.
struct UsageError {
    QString text;
};

// "--from 01.01.2026" or "--from 2026-01-01"; throws UsageError.
QDate dateOption(const QString& option, const QString& text);
// A whole number above 0; throws UsageError.
int numberOption(const QString& option, const QString& text);

}  // namespace korvel
