#pragma once

#include "Parlo/platform/frontmost/x11/X11FrontmostApplication.h"
#include "Parlo/platform/panel/PanelWindowing.h"

namespace Parlo {

class X11Display;

// X11: a compositing manager owns the selection _NET_WM_CM_S<screen>; a window on every
// workspace has _NET_WM_DESKTOP 0xFFFFFFFF and the sticky state; the focused window is the
// window manager's _NET_ACTIVE_WINDOW.
class X11PanelWindowing final : public PanelWindowing {
public:
    explicit X11PanelWindowing(X11Display& display, QObject* parent = nullptr);

    bool isComposited() override;
    void showOnEveryWorkspace(QWindow& window) override;
    std::optional<QRect> focusedWindowFrame() override;

private:
    X11Display& display_;
    X11FrontmostApplication frontmost_;
    std::optional<bool> composited_;
};

} // namespace Parlo
