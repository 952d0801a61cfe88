#pragma once

#include "InsertionStop.h"

#include <QString>
#include <optional>

namespace ParloCore {

// What an insertion actually typed. Without a stop, `typed` is the whole text asked for; with
// one, it is the part typed before typing stopped (possibly empty), and that part alone is what
// undo removes.
struct InsertionResult {
    QString typed;
    std::optional<InsertionStop> stop;

    bool operator==(const InsertionResult&) const = default;
};

} // namespace ParloCore
