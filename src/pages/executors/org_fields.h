#pragma once

#include <QString>

namespace korvel {

// An organisation of the dictionary is written only with all four texts: full and short
// name, ИНН and ОГРН. Not trimmed: a field holding a blank counts as filled.
inline bool OrganisationFieldsFilled(const QString& name, const QString& shortName,
                                     const QString& inn, const QString& ogrn) {
    return !name.isEmpty() && !shortName.isEmpty() && !inn.isEmpty() && !ogrn.isEmpty();
}

}  // namespace korvel
