#pragma once

#include "KeyTyper.h"

#include "Parlo/platform/SessionFacts.h"

#include <memory>

namespace ParloCore {
class Clock;
}

namespace Parlo {

class X11Display;

// The ways of typing text at the cursor. Wayland typers (a virtual keyboard on wlroots, the
// RemoteDesktop portal with the clipboard on GNOME and KDE) join here, chosen from the facts
// they need (`virtualKeyboardManager`, `remoteDesktopPortal`, `dataControlManager`).
enum class TyperBackend { xtest };

// Which typer suits the session: XTest, which reaches X11 windows (also XWayland's).
TyperBackend chooseTyperBackend(const SessionFacts& facts);

std::unique_ptr<KeyTyper> makeTyper(TyperBackend backend, X11Display& display,
                                    ParloCore::Clock& clock);

} // namespace Parlo
