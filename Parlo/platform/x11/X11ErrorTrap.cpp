/*
 * Links traps into a stack through `outer_`, with the innermost in `activeTrap`; an error goes to
 * the innermost trap of its own display, which keeps only the first code. Traps must be destroyed
 * in reverse order of creation, as each puts back the handler and trap it found.
 */
#include "X11ErrorTrap.h"

namespace Parlo {

namespace {
X11ErrorTrap* activeTrap = nullptr;
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display)
    , outer_(activeTrap) {
    activeTrap = this;
    previous_ = XSetErrorHandler(&X11ErrorTrap::handle);
    // Errors of earlier requests are not this trap's.
    XSync(display_, False);
    firstError_ = Success;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors of requests still under way must arrive while this trap is active.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    activeTrap = outer_;
}

int X11ErrorTrap::sync() {
    XSync(display_, False);
    return firstError_;
}

int X11ErrorTrap::handle(Display* display, XErrorEvent* error) {
    X11ErrorTrap* trap = activeTrap;
    while (trap && trap->display_ != display)
        trap = trap->outer_;
    if (!trap)
        return activeTrap && activeTrap->previous_ ? activeTrap->previous_(display, error) : 0;
    if (trap->firstError_ == Success)
        trap->firstError_ = error->error_code;
    return 0;
}

} // namespace Parlo
