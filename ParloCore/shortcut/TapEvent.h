#pragma once

#include "KeyModel.h"

#include <cstdint>

namespace ParloCore {

// One keyboard event as a keyboard tap delivers it, already translated into the key model.
// `nativeCode` is the back end's own code of the key (X keycode, evdev code), kept so the tap
// can turn the event into a KeyEvent when asked.
struct TapEvent {
    KeyModel::KeyCode keyCode = KeyModel::Key::unknown;
    KeyModel::Flags flags = 0;
    std::uint32_t nativeCode = 0;
};

} // namespace ParloCore
