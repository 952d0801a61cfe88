/*
 * Gives each reason for refusing a term its message, built once at construction.
 */
#include "DictionaryError.h"

#include "DictionaryEntry.h"

namespace ParloCore {

// The text function is static, so it can run before `case_` is set.
DictionaryError::DictionaryError(Case which)
    : ServiceError(errorDescription(which))
    , case_(which) {}

QString DictionaryError::errorDescription(Case which) {
    switch (which) {
    case Case::empty:
        return QStringLiteral("Enter a word or name.");
    case Case::tooLong:
        // Takes the number from `maxLength`, so message and check agree.
        return QStringLiteral("Terms are limited to %1 characters.")
            .arg(DictionaryEntry::maxLength);
    case Case::duplicate:
        return QStringLiteral("That term is already in the dictionary.");
    case Case::controlCharacter:
        return QStringLiteral("Terms can't contain line breaks, tabs or other invisible control "
                              "characters.");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace ParloCore
