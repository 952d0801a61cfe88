#pragma once

#include "KeyModel.h"

#include <QString>
#include <optional>

namespace ParloCore {

// One key event as the application sees it: what combination strings are built from.
struct KeyEvent {
    KeyModel::EventType type = KeyModel::keyDown;
    KeyModel::KeyCode keyCode = KeyModel::Key::unknown;
    KeyModel::Flags flags = 0;
    // The characters the key produces without the effect of modifiers; none for keys that
    // produce no text.
    std::optional<QString> charactersIgnoringModifiers;
};

} // namespace ParloCore
