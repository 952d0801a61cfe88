/*
 * Saves one window before a focus change and asks for it back later. remember() sets at most one
 * of two ids, and giveBack() picks its route by which one is set, then clears both, so a second
 * giveBack() does nothing.
 */
#include "X11FocusReturn.h"

#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace Parlo {

namespace {
constexpr long sourceIsPager = 2;
} // namespace

X11FocusReturn::X11FocusReturn(X11Display& display)
    : display_(display)
    , frontmost_(display) {}

void X11FocusReturn::remember() {
    Display* display = display_.get();
    activeWindow_ = inputFocus_ = 0;
    if (!display)
        return;
    activeWindow_ = frontmost_.activeWindow();
    if (activeWindow_ != 0)
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is a focus mode and not a window, so it is not kept. None is 0 and reads as
    // nothing remembered.
    if (focus != PointerRoot)
        inputFocus_ = focus;
}

void X11FocusReturn::giveBack() {
    Display* display = display_.get();
    if (!display || (activeWindow_ == 0 && inputFocus_ == 0))
        return;
    X11ErrorTrap trap(display); // the window may be gone by now
    if (activeWindow_ != 0) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = activeWindow_;
        message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = sourceIsPager;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else {
        XSetInputFocus(display, inputFocus_, RevertToParent, CurrentTime);
    }
    // X reports errors late, so the sync has to happen while the trap is still in scope.
    trap.sync();
    activeWindow_ = inputFocus_ = 0;
}

} // namespace Parlo
