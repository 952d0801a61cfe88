/*
 * Waits for one sync callback: the constructor sends the request, dispatching events lets `onDone`
 * set `done_`, and `wait` calls `pump` with the time left until then. `pump` keeps libwayland's
 * read protocol, in which a successful prepare must be followed by a read or a cancel on every
 * path.
 */
#include "WaylandRoundTrip.h"

#include <cerrno>
#include <poll.h>
#include <wayland-client.h>

namespace Parlo {

void WaylandRoundTrip::onDone(void* data, wl_callback*, unsigned int) {
    static_cast<WaylandRoundTrip*>(data)->done_ = true;
}

WaylandRoundTrip::WaylandRoundTrip(wl_display* display)
    : display_(display) {
    static const wl_callback_listener listener{onDone};
    callback_ = wl_display_sync(display_);
    wl_callback_add_listener(callback_, &listener, this);
    wl_display_flush(display_);
}

WaylandRoundTrip::~WaylandRoundTrip() {
    wl_callback_destroy(callback_);
}

bool WaylandRoundTrip::pump(std::chrono::milliseconds wait) {
    // Prepare fails while events are queued; dispatching them empties the queue and may already
    // set `done_`.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0)
            return false;
    if (done_) {
        wl_display_cancel_read(display_);
        return true;
    }
    // EAGAIN only means that the socket's buffer is full; the rest stays queued for a later flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = ::poll(&fd, 1, int(wait.count()));
    // Zero means that nothing arrived in time, which is no failure: the result is true with
    // `done_` still false.
    if (ready <= 0) {
        wl_display_cancel_read(display_);
        return ready == 0;
    }
    return wl_display_read_events(display_) >= 0 && wl_display_dispatch_pending(display_) >= 0;
}

bool WaylandRoundTrip::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast truncates, so less than 1 ms left counts as expired.
        if (left.count() <= 0 || !pump(left))
            return false;
    }
    return true;
}

} // namespace Parlo
