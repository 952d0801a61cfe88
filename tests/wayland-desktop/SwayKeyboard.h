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
    // Right Ctrl, which plays Fn, and other keys, as evdev key codes.
    static constexpr std::uint32_t rightControl = 97;
    static constexpr std::uint32_t escape = 1;
    static constexpr std::uint32_t leftSuper = 125;
    static constexpr std::uint32_t z = 44;
    // Modifier masks of the default keymap.
    static constexpr std::uint32_t controlMask = 4;
    static constexpr std::uint32_t superMask = 64;

    SwayKeyboard();
    ~SwayKeyboard();
    SwayKeyboard(const SwayKeyboard&) = delete;
    SwayKeyboard& operator=(const SwayKeyboard&) = delete;

    // Sends the key and returns the monotonic time (BenchClock) at which it went out.
    double press(std::uint32_t key);
    double release(std::uint32_t key);
    // The modifiers held from now on, as a real keyboard's state reports them after a modifier
    // key moved: a virtual keyboard's keys do not change them.
    void setModifiers(std::uint32_t depressed);
    // Presses and releases `key` while `modifierKey` (with `modifierMask`) is held.
    void chord(std::uint32_t modifierKey, std::uint32_t modifierMask, std::uint32_t key);

private:
    double send(std::uint32_t key, bool down);

    std::unique_ptr<Parlo::VirtualKeyboard> keyboard_;
};

} // namespace ParloTesting
