#include "WaylandGlobals.h"

#include <cerrno>
#include <poll.h>
#include <wayland-client.h>

namespace Parlo {

namespace {

struct RoundTrip {
    QByteArrayList* interfaces;
    bool done = false;
};

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    static_cast<RoundTrip*>(data)->interfaces->append(QByteArray(interface));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

void onSyncDone(void* data, wl_callback*, uint32_t) {
    static_cast<RoundTrip*>(data)->done = true;
}

const wl_callback_listener syncListener{onSyncDone};

// Reads and dispatches events until the sync callback fires or the time is up.
bool dispatchUntilDone(wl_display* display, const RoundTrip& trip,
                       std::chrono::steady_clock::time_point deadline) {
    while (!trip.done) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        if (trip.done) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

} // namespace

WaylandGlobals WaylandGlobals::probe(std::chrono::milliseconds timeout) {
    WaylandGlobals globals;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return globals;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    RoundTrip trip{&globals.interfaces_};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &trip);
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &trip);
    if (!dispatchUntilDone(display, trip, deadline))
        globals.interfaces_.clear();
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

} // namespace Parlo
