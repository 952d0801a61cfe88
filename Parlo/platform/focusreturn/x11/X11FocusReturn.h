#pragma once

#include "Parlo/platform/focusreturn/FocusReturn.h"
#include "Parlo/platform/frontmost/x11/X11FrontmostApplication.h"

namespace Parlo {

class X11Display;

// Asks the window manager to activate the remembered window again (_NET_ACTIVE_WINDOW, as a
// pager would, so focus-stealing prevention lets it through). Without a window manager that
// names the active window, the X input focus is remembered and set directly.
class X11FocusReturn final : public FocusReturn {
public:
    explicit X11FocusReturn(X11Display& display);

    void remember() override;
    void giveBack() override;

private:
    X11Display& display_;
    X11FrontmostApplication frontmost_;
    unsigned long activeWindow_ = 0; // as the window manager names it
    unsigned long inputFocus_ = 0;   // without a window manager
};

} // namespace Parlo
