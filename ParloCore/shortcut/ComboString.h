#pragma once

#include "KeyEvent.h"

#include <QString>
#include <optional>

namespace ParloCore {

// The stored shortcut meaning the Fn key alone.
inline constexpr QLatin1StringView fnCombo("Fn");

// The combination string of a key event ("⌃ ⌥ K"), or none when it carries none of
// control, option and command.
std::optional<QString> comboString(const KeyEvent& event);

// Whether `combo` is one `comboString` can give, or "Fn": the modifier symbols in their
// order, each once and followed by a space, at least one of control, option and command, then
// a key name of at most `maxKeyNameLength` characters without spaces or control characters.
bool isValidComboString(const QString& combo);
inline constexpr qsizetype maxKeyNameLength = 16;

// "Return", "Tab", "Space", "Delete", else the key's characters upper-cased, else "?".
QString keyName(const KeyEvent& event);

} // namespace ParloCore
