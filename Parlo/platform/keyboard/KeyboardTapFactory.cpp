#include "KeyboardTapFactory.h"

#include "evdev/EvdevKeyboardTap.h"
#include "x11/X11KeyboardTap.h"

namespace Parlo {

KeyboardBackend chooseKeyboardBackend(const SessionFacts& facts) {
    if (!facts.evdevUsable)
        return KeyboardBackend::x11;
    return facts.isWayland() || !facts.x11Display ? KeyboardBackend::evdev : KeyboardBackend::x11;
}

std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap(const SessionFacts& facts) {
    if (chooseKeyboardBackend(facts) == KeyboardBackend::evdev)
        return std::make_unique<EvdevKeyboardTap>();
    return std::make_unique<X11KeyboardTap>();
}

} // namespace Parlo
