#pragma once

#include "SessionOutcome.h"

#include <QString>
#include <optional>

namespace ParloCore {

// What left the program for one dictation; handed to the history once per dictation.
struct Delivery {
    SessionOutcome outcome = SessionOutcome::inserted;
    std::optional<QString> rewritePresetKey;
    QString literal;
    std::optional<QString> rewritten;

    bool operator==(const Delivery&) const = default;
};

} // namespace ParloCore
