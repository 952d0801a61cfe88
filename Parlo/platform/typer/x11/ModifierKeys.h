#pragma once

#include <vector>

typedef struct _XDisplay Display;

namespace Parlo {

// The keys of the X server's modifier map and whether any of them is down, on whichever
// keyboard. Main thread only.
class ModifierKeys {
public:
    static std::vector<unsigned char> codes(Display* display);
    static bool anyDown(Display* display, const std::vector<unsigned char>& codes);
};

} // namespace Parlo
