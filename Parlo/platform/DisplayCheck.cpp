#include "DisplayCheck.h"

#include <QtGlobal>
#include <X11/Xlib.h>

namespace Parlo {

QString DisplayCheck::problem() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool x11 =
        platform.isEmpty() ? !wayland || !display.isEmpty() : platform.startsWith("xcb");
    if (!x11)
        return {};
    if (display.isEmpty())
        return wayland ? QStringLiteral("no X display to show windows on: DISPLAY is not set")
                       : QStringLiteral("no display to show windows on: neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set");
    Display* connection = XOpenDisplay(display.constData());
    if (connection == nullptr)
        return QStringLiteral("cannot connect to the X display %1")
            .arg(QString::fromLocal8Bit(display));
    XCloseDisplay(connection);
    return {};
}

} // namespace Parlo
