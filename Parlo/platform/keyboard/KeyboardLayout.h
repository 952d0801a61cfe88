#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// Xlib's headers define macros that break Qt's; only the implementation includes them.
typedef struct _XDisplay Display;

namespace Parlo {

// What each key types without modifiers on the first layout of a keymap, by XKB keycode (the X
// keycode; the evdev code + 8). The shortcut recorder and every keyboard tap name keys through
// this, so a combination recorded on any layout is the one the taps see.
//
// A key's name is the character it types; a dead key's is the mark it puts on letters ("^"),
// a function key's its label ("F5"). Other keys have none.
class KeyboardLayout {
public:
    // xkbcommon's rule names; empty ones take xkbcommon's defaults.
    struct Names {
        QByteArray model = {};
        QByteArray layout = {};
        QByteArray variant = {};
        QByteArray options = {};
    };

    // The keymap the X server holds now.
    static KeyboardLayout fromDisplay(Display* display);
    // A keymap compiled from rule names; none when they do not make one.
    static std::optional<KeyboardLayout> fromNames(const Names& names);
    // The session's: the X server's at $DISPLAY when one answers, else the system keyboard
    // configuration's (/etc/default/keyboard), else xkbcommon's default.
    static KeyboardLayout ofSession();

    unsigned long keysym(unsigned keycode) const;
    std::optional<QString> characters(unsigned keycode) const;
    static std::optional<QString> charactersOfKeysym(unsigned long keysym);

private:
    std::array<unsigned long, 256> keysyms_{};
};

} // namespace Parlo
