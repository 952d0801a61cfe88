#pragma once

#include "ParloCore/shortcut/KeyModel.h"

#include <QString>
#include <optional>

namespace Parlo {

// Linux input event codes (KEY_*) in the terms of the key model. evdev codes name physical
// keys, so characters are those of the US layout. KEY_FN and KEY_RIGHTCTRL are both the Fn key.
class EvdevKeyMap {
public:
    static ParloCore::KeyModel::KeyCode keyCode(unsigned code);
    // The model flag a held key contributes; 0 for keys that are no modifiers.
    static ParloCore::KeyModel::Flags modifierFlag(unsigned code);
    static std::optional<QString> characters(unsigned code);
};

} // namespace Parlo
