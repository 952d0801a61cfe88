#pragma once

#include "Predicate.h"
#include "SortDescriptor.h"

#include <optional>
#include <vector>

namespace ParloCore {

// What to fetch of one record type. Without sort descriptors the order is insertion order.
struct FetchDescriptor {
    std::optional<Predicate> predicate;
    std::vector<SortDescriptor> sortBy;
    std::optional<int> limit;
};

} // namespace ParloCore
