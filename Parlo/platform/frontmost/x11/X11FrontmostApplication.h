#pragma once

#include "Parlo/platform/frontmost/FrontmostApplication.h"

namespace Parlo {

class X11Display;

// The process behind the window manager's active window: the X server's own record of the
// client (XRes), else the window's _NET_WM_PID.
class X11FrontmostApplication final : public FrontmostApplication {
public:
    explicit X11FrontmostApplication(X11Display& display);

    std::optional<qint32> processId() override;
    std::optional<quint64> windowId() override;
    QStringList windowClass() override;
    // The window manager's active window, or 0.
    unsigned long activeWindow();

private:
    std::optional<qint32> serverRecordedPid(unsigned long window);
    std::optional<qint32> advertisedPid(unsigned long window);

    X11Display& display_;
};

} // namespace Parlo
