#pragma once

#include "KeyboardTapStatus.h"
#include "PushToTalkInbox.h"

#include "Parlo/platform/SessionFacts.h"
#include "ParloCore/shortcut/KeyboardTap.h"

#include <QDBusConnection>
#include <memory>

namespace Parlo {

enum class KeyboardBackend { x11, evdev, globalShortcuts, compositorBindings, desktopToggle };

// Which keyboard tap suits the session. X11 sessions: the X11 tap (evdev only without an X
// display). Wayland, in order of preference: evdev when the input devices and uinput are
// usable (the only way that sees every key and can withhold it); the GlobalShortcuts portal;
// on wlroots compositors (sway, river, Hyprland) their key bindings calling `parlo --ptt
// press|release`; elsewhere (GNOME 43, whose keybindings fire on press only) a desktop
// keybinding calling `parlo --ptt toggle`.
KeyboardBackend chooseKeyboardBackend(const SessionFacts& facts);

// What Setup says the backend lets the user rely on, with the mechanism in parentheses.
QString keyboardBackendLabel(KeyboardBackend backend);

// The tap of `backend`. `inbox` must outlive it; `status` is kept current by it. Portal taps
// use `bus`.
std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap(KeyboardBackend backend,
                                                        PushToTalkInbox& inbox,
                                                        std::shared_ptr<KeyboardTapStatus> status,
                                                        const QDBusConnection& bus);

} // namespace Parlo
