#pragma once

#include <QString>

namespace korvel {

// What the editor shows in the fields an event cannot be closed without.
struct RequiredTexts {
    QString name;        // cbEvName
    QString date;        // dtEvExDate, empty without a date
    QString executor;    // cbEvExecut
    QString result;      // cbEvRes, the picked result
    QString resultText;  // mEvRes, its full name or the typed result
};

// True when name, date and executor all show a text and the result does in the combo or the
// memo. Blanks alone count as no text: they name nothing.
bool RequiredFieldsFilled(const RequiredTexts& t);

}  // namespace korvel
