#include "LayoutKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Parlo {

LayoutKeys LayoutKeys::read(Display* display, const std::set<unsigned char>& skipped) {
    LayoutKeys layout;
    XkbStateRec state{};
    XkbDescPtr keyboard = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!keyboard || XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        if (keyboard)
            XkbFreeKeyboard(keyboard, 0, True);
        return layout;
    }
    // Shift only works when its own key sets it: without one, nothing needing Shift is used.
    layout.shiftCode_ = XKeysymToKeycode(display, XK_Shift_L);
    if (!layout.shiftCode_)
        layout.shiftCode_ = XKeysymToKeycode(display, XK_Shift_R);
    const unsigned int base = XkbBuildCoreState(state.locked_mods, state.group);
    for (const bool shift : {false, true}) {
        if (shift && !layout.shiftCode_)
            break;
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            if (skipped.count(static_cast<unsigned char>(code)))
                continue;
            unsigned int consumed = 0;
            KeySym keysym = NoSymbol;
            if (!XkbTranslateKeyCode(keyboard, KeyCode(code), base | (shift ? ShiftMask : 0),
                                     &consumed, &keysym) ||
                keysym == NoSymbol)
                continue;
            // Keeps the first key found: one that needs no Shift wins over one that does.
            layout.keys_.emplace(keysym, Key{static_cast<unsigned char>(code), shift});
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return layout;
}

const LayoutKeys::Key* LayoutKeys::find(unsigned long keysym) const {
    const auto key = keys_.find(keysym);
    return key == keys_.end() ? nullptr : &key->second;
}

} // namespace Parlo
