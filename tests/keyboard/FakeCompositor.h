#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <atomic>
#include <deque>
#include <thread>

struct wl_display;
struct wl_interface;

namespace ParloTesting {

// A Wayland server that only advertises globals: enough for a client's registry round trip.
// It listens on a socket of its own under $XDG_RUNTIME_DIR and, unless told to stay silent,
// answers on a thread of its own until destroyed.
class FakeCompositor {
public:
    FakeCompositor(const QByteArrayList& globals, bool answers = true);
    ~FakeCompositor();

    // The value for $WAYLAND_DISPLAY; empty when the socket could not be made.
    const QByteArray& socketName() const { return socketName_; }

private:
    wl_display* display_ = nullptr;
    QByteArray socketName_;
    QByteArrayList names_;
    // Interfaces without requests or events: their globals can be listed, never bound.
    std::deque<wl_interface> interfaces_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace ParloTesting
