#pragma once

#include <QSocketNotifier>
#include <QString>
#include <memory>

typedef struct _XDisplay Display;

namespace Parlo {

// Parlo's own Xlib connection to the display named by $DISPLAY, for typing and probing.
// Main thread only. X errors caused by requests on it (a window that vanished, a mapping the
// server refuses) never end the process: they are counted instead.
class X11Display {
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Null when no X display could be opened.
    Display* get() const { return display_; }
    bool hasExtension(const char* name) const;
    // Waits until the server has handled every request sent so far; true when none failed.
    bool sync();
    // Handles what the server sent: keyboard map changes and ping answers; drops the rest.
    void processEvents();
    // The timestamp of the last _NET_WM_PING answer seen on the root window.
    unsigned long lastPong() const { return lastPong_; }
    // Starts counting key presses on every keyboard, synthetic ones included (XInput2 raw
    // events); false when the server cannot report them.
    bool countKeyPresses();
    // The key presses seen since `countKeyPresses`; complete up to the last `sync`.
    quint64 keyPresses() const { return keyPresses_; }

private:
    Display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    unsigned long lastPong_ = 0;
    int inputOpcode_ = -1;
    quint64 keyPresses_ = 0;
};

} // namespace Parlo
