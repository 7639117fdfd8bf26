#pragma once

#include <QString>
#include <QStringList>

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

// The captions of the required fields that show no text, in the editor's order; the result
// counts as one field, filled by the combo or the memo.
QStringList MissingRequiredFields(const RequiredTexts& t);

// The refusal when an event is closed without them: "Не заполнены необходимые поля", then
// the fields it lacks, so that the user need not search.
QString RequiredFieldsMessage(const QStringList& missing);

}  // namespace korvel
