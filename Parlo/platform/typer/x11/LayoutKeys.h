#pragma once

#include <map>
#include <set>

typedef struct _XDisplay Display;

namespace Parlo {

// The keysyms the current keyboard layout types with a key of its own, in the active group and
// under the locked modifiers (Caps Lock included), either alone or with Shift.
class LayoutKeys {
public:
    struct Key {
        unsigned char code = 0;
        bool shift = false;
    };

    // Reads the layout from the server; `skipped` keycodes (keys bound for typing) are left out.
    static LayoutKeys read(Display* display, const std::set<unsigned char>& skipped);

    const Key* find(unsigned long keysym) const;
    unsigned char shiftCode() const { return shiftCode_; }

private:
    std::map<unsigned long, Key> keys_;
    unsigned char shiftCode_ = 0;
};

} // namespace Parlo
