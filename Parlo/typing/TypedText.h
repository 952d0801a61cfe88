#pragma once

#include <QString>
#include <optional>

namespace Parlo {

// Why typing ended before the last character.
enum class TypingStop {
    // A modifier the user holds stayed down: keys typed now would be shortcuts.
    modifierHeld,
    // Keyboard focus went to another object or window, or onto a password field.
    focusMoved,
    // No key of the keyboard map could carry the next character.
    noFreeKey,
};

// What an insertion actually typed (the text as it went out, which differs from the text asked
// for where the target needed it: a terminal's line feeds are spaces) and why it stopped early.
struct TypedText {
    QString text;
    std::optional<TypingStop> stop;

    static QString describe(TypingStop stop);
};

} // namespace Parlo
