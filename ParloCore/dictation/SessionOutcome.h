#pragma once

#include <QString>
#include <optional>

namespace ParloCore {

// How a dictation's text left the program; stored by its raw string.
// The history record exposes it as DictationSessionRecord::Outcome.
enum class SessionOutcome { inserted, copied, shared, keyboardInserted, swapped, undone };

QString rawValue(SessionOutcome outcome);
std::optional<SessionOutcome> sessionOutcomeFromRaw(const QString& raw);

} // namespace ParloCore
