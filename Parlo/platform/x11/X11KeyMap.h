#pragma once

#include "ParloCore/shortcut/KeyModel.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// Xlib's headers define macros that break Qt's; only this file's users include them.
typedef struct _XDisplay Display;

namespace Parlo {

// The keyboard map of one X display in the terms of the key model: which model key code and
// modifier flag each X keycode stands for, its name (KeyboardLayout), and the
// keycode and X modifier mask a combination string needs. Rebuild it when the keymap changes.
class X11KeyMap {
public:
    struct Combination {
        unsigned char keycode;
        unsigned modifiers;
    };

    void load(Display* display);

    ParloCore::KeyModel::KeyCode keyCode(unsigned keycode) const;
    // The model flag a held key contributes (Right Ctrl: control and secondary Fn); 0 for keys
    // that are no modifiers.
    ParloCore::KeyModel::Flags modifierFlag(unsigned keycode) const;
    std::optional<QString> characters(unsigned keycode) const;

    // The key and X modifiers of a combination string; none for "Fn" or an unknown key.
    std::optional<Combination> combination(const QString& combo) const;
    unsigned char escapeKeycode() const { return escape_; }
    unsigned char returnKeycode() const { return return_; }
    // Every mask of lock modifiers (Caps, Num, Scroll Lock) a grab must also cover.
    const std::vector<unsigned>& lockVariants() const { return lockVariants_; }
    unsigned lockModifiers() const { return lockModifiers_; }
    // The keycodes that are modifiers, for recomputing the flags from the pressed keys.
    const std::vector<unsigned>& modifierKeycodes() const { return modifierKeycodes_; }

private:
    struct Entry {
        ParloCore::KeyModel::KeyCode keyCode = ParloCore::KeyModel::Key::unknown;
        ParloCore::KeyModel::Flags modifierFlag = 0;
        std::optional<QString> characters;
        unsigned long keysym = 0;
    };

    std::optional<unsigned char> keycodeForName(const QString& name) const;
    std::optional<unsigned char> keycodeForKeysym(unsigned long keysym) const;

    std::array<Entry, 256> entries_{};
    std::vector<unsigned> modifierKeycodes_;
    std::vector<unsigned> lockVariants_{0};
    unsigned lockModifiers_ = 0;
    unsigned optionMask_ = 0;
    unsigned commandMask_ = 0;
    unsigned char escape_ = 0;
    unsigned char return_ = 0;
};

} // namespace Parlo
