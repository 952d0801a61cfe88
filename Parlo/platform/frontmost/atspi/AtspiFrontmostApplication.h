#pragma once

#include "Parlo/platform/frontmost/FrontmostApplication.h"

#include <QString>
#include <memory>

namespace Parlo {

// The application in front as the accessibility bus tells it: the one with an active top-level
// window (its frame or dialog reports the "active" state). GNOME and KDE tell native Wayland
// windows there, which _NET_ACTIVE_WINDOW does not know; an application that exposes nothing on
// the bus (a terminal such as xterm) is answered by `fallback`. Calls to applications give up
// after the accessibility library's timeout. Main thread only.
class AtspiFrontmostApplication final : public FrontmostApplication {
public:
    explicit AtspiFrontmostApplication(std::unique_ptr<FrontmostApplication> fallback);

    std::optional<qint32> processId() override;
    // For an accessible window, a number made from its bus name and object path, with the top
    // bit set so that it never equals an X window id.
    std::optional<quint64> windowId() override;
    // For an accessible window, the application's name on the bus, lower case.
    QStringList windowClass() override;

private:
    struct ActiveWindow {
        qint32 processId = 0;
        quint64 id = 0;
        QString applicationName;
    };
    std::optional<ActiveWindow> activeWindow();

    std::unique_ptr<FrontmostApplication> fallback_;
};

} // namespace Parlo
