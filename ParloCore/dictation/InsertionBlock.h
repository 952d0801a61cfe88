#pragma once

namespace ParloCore {

// Why text cannot be typed at the cursor right now. No block is an empty optional.
enum class InsertionBlock { accessibilityMissing, secureField, noFocusedField };

} // namespace ParloCore
