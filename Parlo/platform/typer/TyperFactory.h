#pragma once

#include "KeyTyper.h"

#include "Parlo/platform/SessionFacts.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace ParloCore {
class Clock;
}

namespace Parlo {

class X11Display;

// The ways of typing text at the cursor.
enum class TyperBackend { xtest, virtualKeyboard, remoteDesktop };

// Which typer suits the session: on a wlroots compositor that offers virtual keyboards, one of
// those; on GNOME and KDE with the RemoteDesktop portal, the portal's keysyms with the clipboard
// for characters off the layout (both reach native Wayland and XWayland windows alike);
// otherwise XTest, which reaches X11 windows (also XWayland's).
TyperBackend chooseTyperBackend(const SessionFacts& facts);

// How text is typed, as Setup says it (the mechanism in parentheses), and what it cannot reach
// in this session.
QString typerBackendLabel(TyperBackend backend, const SessionFacts& facts);

// `bus` carries the portal's session for the RemoteDesktop typer.
std::unique_ptr<KeyTyper> makeTyper(TyperBackend backend, X11Display& display,
                                    const QDBusConnection& bus, ParloCore::Clock& clock);

} // namespace Parlo
