#pragma once

#include "ParloCore/shortcut/KeyModel.h"

namespace Parlo {

// Linux input event codes (KEY_*) in the terms of the key model. evdev codes name physical
// keys (by their place on a US keyboard); what a key types depends on the layout, so key names
// come from a KeyboardLayout (the XKB keycode is the evdev code + 8). KEY_FN and KEY_RIGHTCTRL
// are both the Fn key.
class EvdevKeyMap {
public:
    static constexpr unsigned xkbKeycodeOffset = 8;

    static ParloCore::KeyModel::KeyCode keyCode(unsigned code);
    // The model flag a held key contributes; 0 for keys that are no modifiers.
    static ParloCore::KeyModel::Flags modifierFlag(unsigned code);
};

} // namespace Parlo
