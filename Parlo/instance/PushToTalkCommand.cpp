/*
 * Maps a command word to its enumerator by exact, case-sensitive comparison, so "Press", "press "
 * with a trailing space or an empty string gives none, which callers must handle.
 */
#include "PushToTalkCommand.h"

namespace Parlo {

std::optional<PushToTalkCommand> parsePushToTalkCommand(const QString& name) {
    if (name == QLatin1StringView("press"))
        return PushToTalkCommand::press;
    if (name == QLatin1StringView("release"))
        return PushToTalkCommand::release;
    if (name == QLatin1StringView("toggle"))
        return PushToTalkCommand::toggle;
    if (name == QLatin1StringView("cancel"))
        return PushToTalkCommand::cancel;
    if (name == QLatin1StringView("undo"))
        return PushToTalkCommand::undo;
    return std::nullopt;
}

} // namespace Parlo
