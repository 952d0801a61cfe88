/*
 * Lists a compositor's globals over a connection of its own: `onGlobal` appends each announced
 * interface name while one round trip is pumped, then the connection is closed.
 */
#include "WaylandGlobals.h"

#include "WaylandRoundTrip.h"

#include <wayland-client.h>

namespace Parlo {

namespace {

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    static_cast<QByteArrayList*>(data)->append(QByteArray(interface));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

} // namespace

WaylandGlobals WaylandGlobals::probe(std::chrono::milliseconds timeout) {
    WaylandGlobals globals;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return globals;
    wl_registry* registry = wl_display_get_registry(display);
    // The listener writes straight into the local result, so events may be dispatched only until
    // the disconnect below.
    wl_registry_add_listener(registry, &registryListener, &globals.interfaces_);
    {
        WaylandRoundTrip trip(display);
        // A partial list would look like a complete one, so an unfinished round trip yields none.
        if (!trip.wait(timeout))
            globals.interfaces_.clear();
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

} // namespace Parlo
