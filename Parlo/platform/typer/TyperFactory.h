#pragma once

#include "KeyTyper.h"

#include "Parlo/platform/SessionFacts.h"

#include <QString>
#include <memory>

namespace ParloCore {
class Clock;
}

namespace Parlo {

class X11Display;

// The ways of typing text at the cursor. The RemoteDesktop portal with the clipboard (GNOME and
// KDE) will join here, chosen from `remoteDesktopPortal` and `dataControlManager`.
enum class TyperBackend { xtest, virtualKeyboard };

// Which typer suits the session: on a wlroots compositor that offers virtual keyboards, one of
// those (it reaches native Wayland and XWayland windows alike); otherwise XTest, which reaches
// X11 windows (also XWayland's).
TyperBackend chooseTyperBackend(const SessionFacts& facts);

// The typer in use as Setup shows it ("Typing: virtual keyboard"), saying what it cannot reach
// in this session.
QString typerBackendLabel(TyperBackend backend, const SessionFacts& facts);

std::unique_ptr<KeyTyper> makeTyper(TyperBackend backend, X11Display& display,
                                    ParloCore::Clock& clock);

} // namespace Parlo
