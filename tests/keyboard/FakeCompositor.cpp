/*
 * Lists made-up globals on a Wayland socket. They are registered before the loop thread starts,
 * and the destructor joins that thread before it destroys the display, so the two never use it at
 * once. A silent server has a socket but no thread: clients connect and get no answer.
 */
#include "FakeCompositor.h"

#include <wayland-server-core.h>

namespace ParloTesting {

namespace {

void refuseBind(wl_client*, void*, uint32_t, uint32_t) {}

} // namespace

FakeCompositor::FakeCompositor(const QByteArrayList& globals, bool answers)
    : names_(globals) {
    display_ = wl_display_create();
    const char* socket = wl_display_add_socket_auto(display_);
    if (!socket)
        return;
    socketName_ = socket;
    for (const QByteArray& name : names_) {
        // The interface points into names_, and a deque doesn't move its elements as it grows.
        interfaces_.push_back(wl_interface{name.constData(), 1, 0, nullptr, 0, nullptr});
        wl_global_create(display_, &interfaces_.back(), 1, nullptr, refuseBind);
    }
    if (!answers)
        return;
    thread_ = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        while (!stop_) {
            wl_event_loop_dispatch(loop, 50);
            wl_display_flush_clients(display_);
        }
    });
}

FakeCompositor::~FakeCompositor() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
}

} // namespace ParloTesting
