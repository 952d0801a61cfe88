/*
 * Tests for a foreign keyboard grab by trying to take one; without a display the answer is no.
 */
#include "KeyboardGrabProbe.h"

#include "Parlo/platform/x11/X11Display.h"

#include <X11/Xlib.h>

namespace Parlo {

KeyboardGrabProbe::KeyboardGrabProbe(X11Display& display)
    : display_(display) {}

bool KeyboardGrabProbe::keyboardHeldElsewhere() {
    Display* display = display_.get();
    if (!display)
        return false;
    const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        display_.sync();
        return false;
    }
    // Other failures, such as GrabNotViewable, say nothing about another client and count as not
    // held.
    return result == AlreadyGrabbed || result == GrabFrozen;
}

} // namespace Parlo
