#pragma once

#include <QByteArray>

namespace Parlo {

// What the desktop session offers, read once at start. The factories choose every platform
// backend from these facts alone, so the choice can be tested without a desktop.
struct SessionFacts {
    enum class DesktopFamily { gnome, kde, wlroots, other };

    // $XDG_SESSION_TYPE ("x11", "wayland", "tty"), or "wayland" when only $WAYLAND_DISPLAY says so.
    QByteArray sessionType;
    bool x11Display = false;
    bool evdevUsable = false;

    // $XDG_CURRENT_DESKTOP as given: colon-separated names such as "GNOME", "ubuntu:GNOME",
    // "KDE", "sway", "Hyprland".
    QByteArray currentDesktop;
    // $SWAYSOCK is set: sway's IPC socket.
    bool swaySocket = false;
    // $HYPRLAND_INSTANCE_SIGNATURE is set.
    bool hyprlandInstance = false;

    // Globals of the Wayland compositor (read under Wayland only).
    bool virtualKeyboardManager = false; // zwp_virtual_keyboard_manager_v1
    bool dataControlManager = false;     // zwlr_data_control_manager_v1

    // The `version` of the portal interfaces on the session bus; 0 when absent (read under
    // Wayland only).
    unsigned globalShortcutsPortal = 0;
    unsigned remoteDesktopPortal = 0;

    bool isWayland() const { return sessionType == "wayland"; }
    DesktopFamily desktopFamily() const;

    // The facts of the session this process runs in. Under Wayland this asks the compositor
    // for its globals and the session bus for the portals, each with a short time limit.
    static SessionFacts detect();
};

} // namespace Parlo
