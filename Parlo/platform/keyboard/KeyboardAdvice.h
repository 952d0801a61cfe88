#pragma once

#include "SignalledShortcut.h"

#include <QString>

// What Setup tells the user about the keyboard tap in use: the limits of each way of watching
// the shortcut and what to do about them.
namespace Parlo::KeyboardAdvice {

// The lines that make sway, river and Hyprland call `parlo --ptt press|release` for the
// shortcut, with what Escape and a lost release do.
QString compositorBindings(const SignalledShortcut& shortcut);
// The desktop keybinding for `parlo --ptt toggle`, and how to get hold-to-talk instead.
QString desktopToggle();
// While the portal has not answered the request for the shortcut yet.
QString portalWaiting();
// The portal bound the shortcut; `trigger` is how the desktop describes it (may be empty).
QString portalBound(const QString& trigger);
QString portalRefused();
QString portalClosed();

} // namespace Parlo::KeyboardAdvice
