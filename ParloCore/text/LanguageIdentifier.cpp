/*
 * Cheap length and ASCII checks come first, then ICU parses the tag, and the language it finds is
 * looked up in ICU's ISO list.
 */
#include "LanguageIdentifier.h"

#include <cstring>
#include <unicode/locid.h>

namespace ParloCore {

bool isKnownLanguageIdentifier(const QString& identifier) {
    if (identifier.isEmpty() || identifier.size() > maxLanguageIdentifierLength)
        return false;
    for (const QChar character : identifier) {
        if (character.unicode() > 0x7F ||
            !(character.isLetterOrNumber() || character == u'-' || character == u'_'))
            return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Only ASCII is left here, so Latin-1 loses nothing; "en_US" is parsed as "en-US".
    const icu::Locale locale =
        icu::Locale::forLanguageTag(identifier.toLatin1().replace('_', '-').constData(), status);
    // A tag such as "und" parses but has no language.
    if (U_FAILURE(status) || locale.isBogus() || std::strlen(locale.getLanguage()) == 0)
        return false;
    for (const char* const* known = icu::Locale::getISOLanguages(); *known; ++known) {
        if (std::strcmp(*known, locale.getLanguage()) == 0)
            return true;
    }
    return false;
}

} // namespace ParloCore
