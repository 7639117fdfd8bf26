#include "pages/orgipra/required_fields.h"

namespace korvel {

namespace {

bool shows(const QString& text) {
    return !text.trimmed().isEmpty();
}

}  // namespace

bool RequiredFieldsFilled(const RequiredTexts& t) {
    return shows(t.name) && shows(t.date) && shows(t.executor) &&
           (shows(t.result) || shows(t.resultText));
}

}  // namespace korvel
