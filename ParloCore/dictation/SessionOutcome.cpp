/*
 * Converts outcomes to their stored strings and back by searching one shared table, so the two
 * directions agree as long as each outcome and each string has a single row.
 */
#include "SessionOutcome.h"

#include <array>
#include <utility>

namespace ParloCore {

namespace {
// Changing a string here makes values stored with the old one read back as no outcome.
constexpr std::array<std::pair<SessionOutcome, const char*>, 6> rawValues{{
    {SessionOutcome::inserted, "inserted"},
    {SessionOutcome::copied, "copied"},
    {SessionOutcome::shared, "shared"},
    {SessionOutcome::keyboardInserted, "keyboardInserted"},
    {SessionOutcome::swapped, "swapped"},
    {SessionOutcome::undone, "undone"},
}};
} // namespace

QString rawValue(SessionOutcome outcome) {
    for (const auto& [value, raw] : rawValues) {
        if (value == outcome)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<SessionOutcome> sessionOutcomeFromRaw(const QString& raw) {
    for (const auto& [value, text] : rawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    // The match is exact and case-sensitive, so "Copied" ends here.
    return std::nullopt;
}

} // namespace ParloCore
