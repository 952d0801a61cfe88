#pragma once

#include <QStringView>

namespace ParloCore {

// Whether `text` holds a character that breaks a one-line text or hides what it says: a C0 or
// C1 control, DEL, a bidirectional embedding, override or isolate, or the line or paragraph
// separator.
bool containsControlCharacter(QStringView text);

// A bidirectional embedding, override or isolate control (U+202A–U+202E, U+2066–U+2069).
constexpr bool isBidiControl(char32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace ParloCore
