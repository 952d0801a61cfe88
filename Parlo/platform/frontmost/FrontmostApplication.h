#pragma once

#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace Parlo {

// The application in front: the one whose window has the keyboard. Main thread only.
class FrontmostApplication {
public:
    // All that is known of the window in front, from one look.
    struct Snapshot {
        std::optional<qint32> processId;
        std::optional<quint64> windowId;
        QStringList windowClass;
        bool nativeWayland = false;
    };

    virtual ~FrontmostApplication() = default;

    // Its process id, or none when no application is in front or the desktop does not say.
    virtual std::optional<qint32> processId() = 0;
    // The window that has the keyboard, or none.
    virtual std::optional<quint64> windowId() = 0;
    // That window's class names (X11 WM_CLASS: instance and class), lower case; empty when
    // there is no such window or it has none.
    virtual QStringList windowClass() = 0;
    // Whether that window belongs to a native Wayland client rather than an X client under
    // XWayland; false when the desktop does not say.
    virtual bool isNativeWaylandWindow() { return false; }
    // The answers above together; a desktop that must be asked over a socket asks once.
    virtual Snapshot window() {
        return {processId(), windowId(), windowClass(), isNativeWaylandWindow()};
    }
};

} // namespace Parlo
