#pragma once

#include "Parlo/platform/SessionFacts.h"
#include "ParloCore/shortcut/KeyboardTap.h"

#include <memory>

namespace Parlo {

enum class KeyboardBackend { x11, evdev };

// Which keyboard tap suits the session: evdev under Wayland (or without X) when the input
// devices and uinput are usable, X11 otherwise (also XWayland without evdev access).
KeyboardBackend chooseKeyboardBackend(const SessionFacts& facts);

std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap(const SessionFacts& facts);

} // namespace Parlo
