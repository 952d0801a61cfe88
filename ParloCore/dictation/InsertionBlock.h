#pragma once

#include <QString>

namespace ParloCore {

// Why text cannot be typed at the cursor right now. No block is an empty optional.
enum class InsertionBlock { accessibilityMissing, secureField, noFocusedField };

// Why an insertion asked for under this block types nothing, for "Insert failed: ".
QString describe(InsertionBlock block);

} // namespace ParloCore
