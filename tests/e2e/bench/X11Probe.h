#pragma once

#include <QByteArray>
#include <QString>

struct xcb_connection_t;

namespace ParloBench {

// A private X connection of the bench, used to tell when the window manager and the tray host
// are up. Authenticates with the bench's cookie, so it needs no XAUTHORITY in this process.
class X11Probe {
public:
    // Throws BenchError when the display refuses the connection.
    X11Probe(int displayNumber, const QByteArray& cookie);
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    // An EWMH window manager has set _NET_SUPPORTING_WM_CHECK on the root window.
    bool hasWindowManager() const;
    // Some client owns the selection _NET_SYSTEM_TRAY_S0.
    bool hasTrayHost() const;

private:
    unsigned int atom(const char* name) const;

    xcb_connection_t* connection_ = nullptr;
    unsigned int root_ = 0;
};

} // namespace ParloBench
