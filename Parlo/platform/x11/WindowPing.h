#pragma once

#include "ParloCore/dictation/Clock.h"

#include <chrono>

namespace Parlo {

class X11Display;

// Asks the client of the active window to answer a _NET_WM_PING. Clients handle their events
// in order, so the answer means every key sent to it before has been handled. A client that has
// answered before is busy, not deaf, when it is slow: it gets `busyPatience`. One that never
// answered gets `firstPatience` once; after that its window is only waited for, not pinged.
//
// Only a window whose WM_PROTOCOLS lists _NET_WM_PING is pinged: a client that does not know the
// message may take any WM_PROTOCOLS message for WM_DELETE_WINDOW and close (xterm does). Any
// other window gets a round trip with the server only, which proves the keys were delivered.
class WindowPing {
public:
    static constexpr std::chrono::milliseconds firstPatience{1000};
    static constexpr std::chrono::milliseconds busyPatience{3000};

    enum class Method { ping, serverRoundTrip };
    static Method methodFor(bool windowKnown, bool listsPing, bool silentBefore);

    WindowPing(X11Display& display, ParloCore::Clock& clock);

    // True when the client answered.
    QCoro::Task<bool> roundTrip();

private:
    bool listsPing(unsigned long window);

    X11Display& display_;
    ParloCore::Clock& clock_;
    unsigned long serial_ = 0;
    unsigned long answeringWindow_ = 0;
    unsigned long silentWindow_ = 0;
    unsigned long listedWindow_ = 0;
    bool listed_ = false;
};

} // namespace Parlo
