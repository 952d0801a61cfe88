#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

struct wl_display;
struct wl_global;

namespace ParloTesting {

// A Wayland server with a seat and a virtual keyboard manager that records what its virtual
// keyboards are asked to do. It listens on a socket of its own under $XDG_RUNTIME_DIR and answers
// on a thread of its own until destroyed.
class FakeKeyboardCompositor {
public:
    struct Request {
        enum class Kind { keymap, modifiers, key };
        Kind kind = Kind::key;
        int keyboard = 0; // which virtual keyboard, counted from 1 in the order they were made
        QByteArray keymap;
        std::uint32_t key = 0;
        bool down = false;
        std::uint32_t modifiers[4] = {};
        std::chrono::steady_clock::time_point at;
    };

    explicit FakeKeyboardCompositor(bool offersVirtualKeyboards = true);
    ~FakeKeyboardCompositor();

    // The value for $WAYLAND_DISPLAY; empty when the socket could not be made.
    const QByteArray& socketName() const { return socketName_; }
    QList<Request> requests() const;
    int keyboardsMade() const { return keyboards_; }

    // Called on the compositor's thread.
    void record(Request request);
    int newKeyboard() { return ++keyboards_; }

private:
    wl_display* display_ = nullptr;
    QByteArray socketName_;
    mutable std::mutex mutex_;
    QList<Request> requests_;
    std::atomic<int> keyboards_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace ParloTesting
