/*
 * Picks the keyboard tap by first reading the environment and then applying a rule that depends
 * only on its arguments.
 */
#include "KeyboardTapFactory.h"

#include "Parlo/platform/evdev/EvdevKeyboardTap.h"
#include "Parlo/platform/x11/X11KeyboardTap.h"

#include <QtGlobal>

namespace Parlo {

KeyboardBackend chooseKeyboardBackend(const QByteArray& sessionType, bool hasX11Display,
                                      bool evdevUsable) {
    if (!evdevUsable)
        return KeyboardBackend::x11;
    const bool wayland = sessionType == "wayland";
    // The condition groups as (wayland || !hasX11Display): with evdev usable, "x11" plus a display
    // gives x11, and "tty" without one gives evdev.
    return wayland || !hasX11Display ? KeyboardBackend::evdev : KeyboardBackend::x11;
}

std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap() {
    QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    // WAYLAND_DISPLAY counts only when the session type is unset or empty.
    if (sessionType.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        sessionType = "wayland";
    const KeyboardBackend backend = chooseKeyboardBackend(
        sessionType, !qEnvironmentVariableIsEmpty("DISPLAY"), EvdevKeyboardTap::usable());
    if (backend == KeyboardBackend::evdev)
        return std::make_unique<EvdevKeyboardTap>();
    return std::make_unique<X11KeyboardTap>();
}

} // namespace Parlo
