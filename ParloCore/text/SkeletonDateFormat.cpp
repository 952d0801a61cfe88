/*
 * ICU first turns the skeleton into the locale's own pattern, then formats the instant with it.
 * The status is checked after each step that can fail, and a failure gives an empty string.
 */
#include "SkeletonDateFormat.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace ParloCore {

namespace {

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString formatDateSkeleton(const QDateTime& instant, const QString& skeleton) {
    const icu::Locale& locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // The caller owns what createInstance returns.
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return {};
    const icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, so the time zone held by `instant` has no effect
    // on the text.
    format.format(UDate(instant.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace ParloCore
