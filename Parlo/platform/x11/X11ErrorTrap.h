#pragma once

#include <X11/Xlib.h>

namespace Parlo {

// Collects the X errors of one display while it lives, instead of Xlib's default handler that
// ends the process. Main thread only; restores the previous handler when destroyed.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far and returns the first error code
    // seen on the display (Success when none).
    int sync();

private:
    static int handle(Display* display, XErrorEvent* error);

    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
    int firstError_ = Success;
    X11ErrorTrap* outer_;
};

} // namespace Parlo
