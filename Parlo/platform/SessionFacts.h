#pragma once

#include <QByteArray>

namespace Parlo {

// What the desktop session offers, read once at start. The factories choose every platform
// backend from these facts alone, so the choice can be tested without a desktop.
struct SessionFacts {
    // $XDG_SESSION_TYPE ("x11", "wayland", "tty"), or "wayland" when only $WAYLAND_DISPLAY says so.
    QByteArray sessionType;
    bool x11Display = false;
    bool evdevUsable = false;

    bool isWayland() const { return sessionType == "wayland"; }

    // The facts of the session this process runs in.
    static SessionFacts detect();
};

} // namespace Parlo
