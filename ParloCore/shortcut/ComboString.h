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

// "Return", "Tab", "Space", "Delete", else the key's characters upper-cased, else "?".
QString keyName(const KeyEvent& event);

} // namespace ParloCore
