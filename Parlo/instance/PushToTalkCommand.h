#pragma once

#include <QString>
#include <optional>

namespace Parlo {

// What `parlo --ptt <command>` asks the running instance to do with the shortcut: a
// compositor's key binding calls `press` and `release`; a desktop that reports presses only
// calls `toggle` (start, then stop); `cancel` stands in for Escape; `undo` takes the last
// insertion back, as the undo offer's button does.
enum class PushToTalkCommand { press, release, toggle, cancel, undo };

// The command named `name` ("press", "release", "toggle", "cancel", "undo"), or none.
std::optional<PushToTalkCommand> parsePushToTalkCommand(const QString& name);

} // namespace Parlo
