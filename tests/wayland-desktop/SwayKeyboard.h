#pragma once

#include <cstdint>
#include <memory>

namespace Parlo {
class VirtualKeyboard;
}

namespace ParloTesting {

// A keyboard of the test's own on the compositor the process is a client of (a virtual keyboard
// with the default layout): the keys a user presses, which the compositor's bindings see. Throws
// ParloBench::BenchError when there is no compositor to connect to.
class SwayKeyboard {
public:
    // Right Ctrl, which plays Fn, as an evdev key code.
    static constexpr std::uint32_t rightControl = 97;

    SwayKeyboard();
    ~SwayKeyboard();
    SwayKeyboard(const SwayKeyboard&) = delete;
    SwayKeyboard& operator=(const SwayKeyboard&) = delete;

    // Sends the key and returns the monotonic time (BenchClock) at which it went out.
    double press(std::uint32_t key);
    double release(std::uint32_t key);

private:
    double send(std::uint32_t key, bool down);

    std::unique_ptr<Parlo::VirtualKeyboard> keyboard_;
};

} // namespace ParloTesting
