#pragma once

#include <QCollator>

namespace ParloCore {

// The collator of the localized standard order, the one a file browser sorts names in:
// letter case ignored, runs of digits compared by value, in the user's locale. The C locale
// falls back to English, because Qt's C collation ignores case and numeric mode.
QCollator localizedStandardCollator();

} // namespace ParloCore
