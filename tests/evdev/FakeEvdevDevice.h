#pragma once

#include "Parlo/platform/keyboard/evdev/EvdevDevice.h"

#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace ParloTesting {

// An event device that yields queued events and records what reaches its twin. Like
// libevdev, its key state follows the events as they are read.
class FakeEvdevDevice final : public Parlo::EvdevDevice {
public:
    int fd() const override { return -1; }
    std::optional<input_event> next() override {
        if (pending.empty())
            return std::nullopt;
        const input_event event = pending.front();
        pending.pop_front();
        if (event.type == EV_KEY) {
            if (event.value)
                down.insert(event.code);
            else
                down.erase(event.code);
        }
        return event;
    }
    bool anyKeyDown() const override { return !down.empty(); }
    bool grab() override { return grabbed = true; }
    void ungrab() override {
        grabbed = false;
        if (onUngrab)
            onUngrab();
    }
    void forward(const input_event& event) override { forwarded.push_back(event); }
    bool gone() const override { return false; }

    // `time` zero: the device does not stamp its events.
    void queueKey(unsigned code, int value, timeval time = {}) {
        pending.push_back(input_event{time, EV_KEY, static_cast<__u16>(code), value});
        pending.push_back(input_event{time, EV_SYN, SYN_REPORT, 0});
    }

    std::deque<input_event> pending;
    std::set<unsigned> down;
    bool grabbed = false;
    std::vector<input_event> forwarded;
    std::function<void()> onUngrab;
};

} // namespace ParloTesting
