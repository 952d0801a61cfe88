#pragma once

namespace Parlo {

class X11Display;

// Tells whether another client holds an active keyboard grab (a password prompt, a screen
// locker, an open menu): Parlo's own grab attempt fails then. A grab that succeeds is released
// at once; the focused window sees a brief grab-mode focus out and in.
class KeyboardGrabProbe {
public:
    explicit KeyboardGrabProbe(X11Display& display);

    bool keyboardHeldElsewhere();

private:
    X11Display& display_;
};

} // namespace Parlo
