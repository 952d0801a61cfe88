#include "X11Display.h"

#include <X11/Xlib.h>
#include <atomic>

namespace Parlo {

namespace {

std::atomic<unsigned long> errorCount{0};

int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

} // namespace

X11Display::X11Display()
    : display_(XOpenDisplay(nullptr)) {
    if (display_)
        XSetErrorHandler(countError);
}

X11Display::~X11Display() {
    if (display_)
        XCloseDisplay(display_);
}

bool X11Display::hasExtension(const char* name) const {
    int opcode = 0, event = 0, error = 0;
    return display_ && XQueryExtension(display_, name, &opcode, &event, &error);
}

bool X11Display::sync() {
    if (!display_)
        return false;
    const auto before = errorCount.load();
    XSync(display_, False);
    dropEvents();
    return errorCount.load() == before;
}

void X11Display::dropEvents() {
    // Nothing is selected on this connection, but every client gets MappingNotify; Xlib's key
    // tables follow it.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
}

} // namespace Parlo
