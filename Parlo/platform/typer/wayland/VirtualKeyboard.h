#pragma once

#include "ParloCore/dictation/Clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <chrono>
#include <cstdint>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace Parlo {

// One zwp_virtual_keyboard_v1 on the compositor's first seat, over a Wayland connection of its
// own. Requests are queued until `flush`. Main thread only.
class VirtualKeyboard {
public:
    // Connects to $WAYLAND_DISPLAY and makes the keyboard; nullptr when there is no compositor,
    // no seat or no virtual keyboard manager, or the compositor does not answer within `timeout`.
    static std::unique_ptr<VirtualKeyboard> connect(std::chrono::milliseconds timeout);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // `text` is an XKB text keymap ending in NUL. False when it could not be put in a file.
    bool setKeymap(const QByteArray& text);
    void setModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                      std::uint32_t group);
    // `key` is an evdev key code of the current keymap; `time` in milliseconds.
    void key(std::uint32_t time, std::uint32_t key, bool down);
    // False when the connection failed: the compositor closed it or raised a protocol error.
    bool flush();
    // Waits until the compositor has handled every request so far, polling at `pace`; false
    // when the connection failed or `timeout` passed first.
    QCoro::Task<bool> roundTrip(ParloCore::Clock& clock, std::chrono::milliseconds timeout,
                                std::chrono::milliseconds pace);

private:
    VirtualKeyboard() = default;
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

} // namespace Parlo
