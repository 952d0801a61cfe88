#pragma once

#include "SignalledShortcut.h"

#include <QString>

// What Setup tells the user about the keyboard tap in use: the limits of each way of watching
// the shortcut and what to do about them.
namespace Parlo::KeyboardAdvice {

// The lines that make sway, river and Hyprland run `<parlo> --ptt press|release` for the
// shortcut, `cancel` for Escape pressed during the hold and `undo` for a key of its own, with
// what a lost release does. `parlo` is the word that starts this Parlo (ParloInvocation).
QString compositorBindings(const SignalledShortcut& shortcut, const QString& parlo);
// The desktop keybinding for `<parlo> --ptt toggle`, and how to get hold-to-talk instead.
QString desktopToggle(const QString& parlo);
// How the undo offer says to undo by key: the binding compositorBindings lists, or the
// desktop shortcut desktopToggle asks for.
QString undoByBinding();
QString undoByDesktopShortcut();
// While the portal has not answered the request for the shortcut yet.
QString portalWaiting();
// The portal bound the shortcut; `trigger` is how the desktop describes it (may be empty).
QString portalBound(const QString& trigger);
QString portalRefused();
QString portalClosed();

} // namespace Parlo::KeyboardAdvice
