/*
 * Decides which of an event's required fields still show no text and words the refusal that names
 * them. The yes-or-no check only asks whether that list is empty, so both answers follow the same
 * rules.
 */
#include "pages/orgipra/required_fields.h"

namespace korvel {

namespace {

bool shows(const QString& text) {
    return !text.trimmed().isEmpty();
}

}  // namespace

bool RequiredFieldsFilled(const RequiredTexts& t) {
    return MissingRequiredFields(t).isEmpty();
}

QStringList MissingRequiredFields(const RequiredTexts& t) {
    QStringList missing;
    if (!shows(t.name))
        missing << u"Мероприятие"_qs;
    if (!shows(t.date))
        missing << u"Дата выполнения"_qs;
    if (!shows(t.executor))
        missing << u"Исполнитель мероприятия"_qs;
    if (!shows(t.result) && !shows(t.resultText))
        missing << u"Результат"_qs;
    return missing;
}

QString RequiredFieldsMessage(const QStringList& missing) {
    QString text = u"Не заполнены необходимые поля"_qs;
    // An empty list gives the bare sentence without the colon.
    if (!missing.isEmpty())
        text += u": "_qs + missing.join(u", "_qs);
    return text;
}

}  // namespace korvel
