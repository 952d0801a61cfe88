#pragma once

#include <QString>

namespace ParloCore {

// Whether `identifier` is a well-formed BCP 47 language tag ("en-US", "pt-BR") of at most
// `maxLanguageIdentifierLength` characters whose language is an ISO 639 language ICU knows.
bool isKnownLanguageIdentifier(const QString& identifier);
inline constexpr qsizetype maxLanguageIdentifierLength = 35;

} // namespace ParloCore
