/*
 * Sends a numbered ping to the active window and polls the display until the number comes back or
 * the patience runs out. `X11Display` stores the number when its `processEvents` sees the answer,
 * so each poll has to sync first. The outcome is remembered for one answering and one silent
 * window, which decides how long, and whether, the next call waits for an answer.
 */
#include "WindowPing.h"

#include "Parlo/platform/frontmost/x11/X11FrontmostApplication.h"
#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace Parlo {

using namespace std::chrono_literals;

WindowPing::WindowPing(X11Display& display, ParloCore::Clock& clock)
    : display_(display)
    , clock_(clock)
    , serial_(0x50a70000) {}

WindowPing::Method WindowPing::methodFor(bool windowKnown, bool listsPing, bool silentBefore) {
    return windowKnown && listsPing && !silentBefore ? Method::ping : Method::serverRoundTrip;
}

bool WindowPing::listsPing(unsigned long window) {
    // A window sets its protocols before it is mapped: asked once per window.
    if (window == listedWindow_)
        return listed_;
    Display* display = display_.get();
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        found = std::find(protocols, protocols + count, ping) != protocols + count;
        XFree(protocols);
    }
    if (!display_.sync())
        return false;
    listedWindow_ = window;
    listed_ = found;
    return found;
}

QCoro::Task<bool> WindowPing::roundTrip() {
    Display* display = display_.get();
    if (!display)
        co_return false;
    const auto window = X11FrontmostApplication(display_).activeWindow();
    const bool known = window != None;
    // `listsPing` queries the window, so it is evaluated only when there is one.
    if (methodFor(known, known && listsPing(window), window == silentWindow_) ==
        Method::serverRoundTrip) {
        display_.sync();
        co_return false;
    }
    const auto patience = window == answeringWindow_ ? busyPatience : firstPatience;
    const Window root = DefaultRootWindow(display);
    // Answers go to the root window for clients selecting either StructureNotify (Qt) or
    // SubstructureNotify there.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "_NET_WM_PING", False));
    // The number travels in the timestamp field, which the client sends back unchanged. As it
    // grows with each ping, a late answer to an earlier one doesn't match.
    event.xclient.data.l[1] = long(++serial_);
    event.xclient.data.l[2] = long(window);
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    display_.sync();
    const auto deadline = clock_.monotonic() + patience;
    bool answered = false;
    // The answer is tested before the deadline, so one that arrives during the last sleep still
    // counts.
    while (!(answered = display_.lastPong() == serial_) && clock_.monotonic() < deadline) {
        co_await clock_.sleep(1ms);
        display_.sync();
    }
    XSelectInput(display, root, NoEventMask);
    display_.sync();
    // A slow reply doesn't make the last answering window silent. Since one window of each kind is
    // kept, a silent window is pinged again once another has taken its place.
    if (answered)
        answeringWindow_ = window;
    else if (window != answeringWindow_)
        silentWindow_ = window;
    co_return answered;
}

} // namespace Parlo
