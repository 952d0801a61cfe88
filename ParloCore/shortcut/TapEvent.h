#pragma once

#include "KeyModel.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace ParloCore {

// One keyboard event as a keyboard tap delivers it, already translated into the key model.
// `nativeCode` is the back end's own code of the key (X keycode, evdev code), kept so the tap
// can turn the event into a KeyEvent when asked. `time` is when the key moved on the back
// end's own clock (X server time, kernel time); holds and taps are timed on it, so an event
// handled late still counts from when it happened. None when the back end cannot tell.
// `delivered` says that the focused window has the key already, so that swallowing it cannot
// keep it from there.
struct TapEvent {
    KeyModel::KeyCode keyCode = KeyModel::Key::unknown;
    KeyModel::Flags flags = 0;
    std::uint32_t nativeCode = 0;
    std::optional<std::chrono::nanoseconds> time = std::nullopt;
    bool delivered = false;
};

} // namespace ParloCore
