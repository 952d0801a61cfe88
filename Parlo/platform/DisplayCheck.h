#pragma once

#include <QString>

namespace Parlo {

// Whether the windows will have a display to show on, asked before the application object
// exists: without one, Qt's X11 plugin ends the process with an abort.
class DisplayCheck {
public:
    // Why no window can be shown, in one line; empty when the display answers, or when Qt is
    // told to use a platform that is not X11 (Wayland, offscreen), which reports for itself.
    static QString problem();
};

} // namespace Parlo
