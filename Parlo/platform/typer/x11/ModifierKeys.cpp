/*
 * Lists the keycodes in the server's modifier map and tests them against a snapshot of the keys
 * now down.
 */
#include "ModifierKeys.h"

#include <X11/Xlib.h>
#include <algorithm>

namespace Parlo {

std::vector<unsigned char> ModifierKeys::codes(Display* display) {
    std::vector<unsigned char> codes;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * map->max_keypermod; ++i)
            if (map->modifiermap[i])
                codes.push_back(map->modifiermap[i]);
        XFreeModifiermap(map);
    }
    return codes;
}

bool ModifierKeys::anyDown(Display* display, const std::vector<unsigned char>& codes) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // The snapshot has one bit per keycode: code 50 is bit 2 of byte 6.
    return std::any_of(codes.begin(), codes.end(),
                       [&](unsigned char code) { return keys[code / 8] & (1 << (code % 8)); });
}

} // namespace Parlo
