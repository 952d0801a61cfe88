#pragma once

#include "KeyModel.h"

namespace ParloCore {

// Collects the flags of an event on `key` from the modifier keys held when it happened, one
// `add` per held modifier key with the flags that key brings. The one rule every keyboard tap
// follows: Right Ctrl plays Fn and also brings Control, but an Escape pressed while it is held
// (cancelling a dictation made by holding it) is a plain Escape, so that Control is left out.
class HeldModifiers {
public:
    explicit HeldModifiers(KeyModel::KeyCode key)
        : escape_(key == KeyModel::Key::escape) {}

    void add(KeyModel::Flags modifierFlags) {
        if (escape_ && (modifierFlags & KeyModel::secondaryFnFlag))
            modifierFlags &= ~KeyModel::controlFlag;
        flags_ |= modifierFlags;
    }
    KeyModel::Flags flags() const { return flags_; }

private:
    bool escape_;
    KeyModel::Flags flags_ = 0;
};

} // namespace ParloCore
