#pragma once

#include "ParloCore/shortcut/KeyboardTap.h"

#include <QByteArray>
#include <memory>

namespace Parlo {

enum class KeyboardBackend { x11, evdev };

// Which keyboard tap suits the session: evdev under Wayland (or without X) when the input
// devices and uinput are usable, X11 otherwise (also XWayland without evdev access).
KeyboardBackend chooseKeyboardBackend(const QByteArray& sessionType, bool hasX11Display,
                                      bool evdevUsable);

// The tap for this session, chosen from $XDG_SESSION_TYPE, $WAYLAND_DISPLAY, $DISPLAY and
// the access to /dev/input and /dev/uinput.
std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap();

} // namespace Parlo
