#pragma once

#include <QString>

namespace ParloCore {

// Each word's first letter in upper case and the rest in lower case: "polished" gives
// Polished, "keyboardInserted" gives Keyboardinserted. A word starts after any character
// that is not a letter or a digit.
QString capitalizedWords(const QString& text);

} // namespace ParloCore
