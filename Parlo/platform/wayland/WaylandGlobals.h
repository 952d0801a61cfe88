#pragma once

#include <QByteArrayList>
#include <chrono>

namespace Parlo {

// The interface names of the globals a Wayland compositor advertises.
class WaylandGlobals {
public:
    // Connects to $WAYLAND_DISPLAY, reads the registry in one round trip and disconnects.
    // Empty when there is no compositor or it does not answer within `timeout`.
    static WaylandGlobals probe(std::chrono::milliseconds timeout);

    bool has(const char* interface) const { return interfaces_.contains(interface); }
    const QByteArrayList& interfaces() const { return interfaces_; }

private:
    QByteArrayList interfaces_;
};

} // namespace Parlo
