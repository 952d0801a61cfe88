#pragma once

struct _XDisplay;

namespace ParloBench {

class DesktopBench;

// Presses and releases keys on a bench display by X keycode, straight from this process through
// XTest, and says when each event went out: for timing what a key sets off in another program,
// which BenchKeyboard cannot do precisely because it starts xdotool for every key.
class XTestKeys {
public:
    // Connects to the bench's display; needs DesktopBench::applyToThisProcess() first (for its
    // XAUTHORITY). Throws BenchError.
    explicit XTestKeys(const DesktopBench& bench);
    ~XTestKeys();
    XTestKeys(const XTestKeys&) = delete;
    XTestKeys& operator=(const XTestKeys&) = delete;

    // Each sends the event, waits until the server has handled it and returns the time it was
    // written to the server, in milliseconds of CLOCK_MONOTONIC (BenchClock).
    double press(int keycode);
    double release(int keycode);

private:
    double send(int keycode, bool pressed);

    _XDisplay* display_ = nullptr;
};

} // namespace ParloBench
