#pragma once

#include <chrono>

struct wl_callback;
struct wl_display;

namespace Parlo {

// One wl_display.sync on a connection: done once the compositor has handled every request sent
// before it. The connection must outlive the round trip; it is read on the calling thread only.
class WaylandRoundTrip {
public:
    // Sends the sync request and flushes.
    explicit WaylandRoundTrip(wl_display* display);
    ~WaylandRoundTrip();
    WaylandRoundTrip(const WaylandRoundTrip&) = delete;
    WaylandRoundTrip& operator=(const WaylandRoundTrip&) = delete;

    bool done() const { return done_; }
    // Reads and dispatches the events that arrive within `wait` (none: what has arrived).
    // False when the connection failed.
    bool pump(std::chrono::milliseconds wait);
    // Pumps until done; false when the connection failed or `timeout` passed first.
    bool wait(std::chrono::milliseconds timeout);

private:
    static void onDone(void* data, wl_callback* callback, unsigned int serial);

    wl_display* display_;
    wl_callback* callback_ = nullptr;
    bool done_ = false;
};

} // namespace Parlo
