/*
 * Feeds an Xlib connection from Qt's event loop: the socket notifier calls `processEvents` when
 * data arrives, and `sync` calls it directly. That method turns events into state that callers
 * poll, namely the last ping answer and the key press count. X errors reach a counter through the
 * error handler, and `sync` compares its value before and after.
 */
#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <atomic>

namespace Parlo {

namespace {

// Global because Xlib has one error handler per process, which also gets the errors of other
// connections.
std::atomic<unsigned long> errorCount{0};

int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

} // namespace

X11Display::X11Display()
    : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        return;
    XSetErrorHandler(countError);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { processEvents(); });
}

X11Display::~X11Display() {
    // The notifier must go before XCloseDisplay closes the socket it watches.
    notifier_.reset();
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
    // XSync may move arrived events from the socket into Xlib's queue, where the notifier no
    // longer signals them, so they are handled here.
    processEvents();
    return errorCount.load() == before;
}

bool X11Display::countKeyPresses() {
    int event = 0, error = 0;
    if (inputOpcode_ >= 0)
        return true;
    if (!display_ || !XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error)) {
        // The query may have overwritten the field; -1 matches no extension and marks counting as
        // not started.
        inputOpcode_ = -1;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    // Master devices only, so that a press is not counted again for the physical keyboard behind
    // it.
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    return sync();
}

void X11Display::processEvents() {
    static const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    static const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // The event type is in the cookie itself, so its data need not be fetched.
        if (event.type == GenericEvent && event.xcookie.extension == inputOpcode_ &&
            event.xcookie.evtype == XI_RawKeyPress)
            ++keyPresses_;
        // Xlib caches the keyboard map; without this, lookups would go on using the old one.
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
        const auto& message = event.xclient;
        if (event.type == ClientMessage && message.message_type == protocols &&
            message.window == DefaultRootWindow(display_) && Atom(message.data.l[0]) == ping)
            lastPong_ = static_cast<unsigned long>(message.data.l[1]);
    }
}

} // namespace Parlo
