#pragma once

#include "EvdevDevice.h"

#include "ParloCore/shortcut/KeyboardTap.h"

#include <bitset>
#include <memory>

namespace Parlo {

// The keys held on every keyboard, for the modifier flags of each event.
using EvdevKeyState = std::bitset<KEY_CNT>;

// One keyboard under the evdev tap: reads its events, hands key events to the handler and
// forwards what the handler lets through to the twin. It grabs the device only once every key
// is up, so no key stays stuck down for the rest of the session.
class EvdevKeyboard {
public:
    EvdevKeyboard(std::unique_ptr<EvdevDevice> device,
                  const ParloCore::KeyboardTap::Handler* handler, EvdevKeyState* held);
    ~EvdevKeyboard();

    int fd() const { return device_->fd(); }
    bool grabbed() const { return grabbed_; }
    bool gone() const { return device_->gone(); }
    // Handles every pending event.
    void readEvents();

private:
    void handleKey(const input_event& event);

    std::unique_ptr<EvdevDevice> device_;
    const ParloCore::KeyboardTap::Handler* handler_;
    EvdevKeyState* held_;
    bool grabbed_ = false;
};

} // namespace Parlo
