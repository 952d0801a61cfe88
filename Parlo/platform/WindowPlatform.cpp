/*
 * Decides from plain arguments in forced() and touches the environment only in
 * applyToEnvironment(), where an empty answer leaves $QT_QPA_PLATFORM as it was.
 */
#include "WindowPlatform.h"

#include <QtGlobal>

namespace Parlo {

QByteArray WindowPlatform::forced(const QByteArray& sessionType, bool waylandDisplay,
                                  bool x11Display, const QByteArray& userChoice) {
    // A session type that is set, such as "x11", outweighs $WAYLAND_DISPLAY.
    const bool wayland = sessionType == "wayland" || (sessionType.isEmpty() && waylandDisplay);
    if (!wayland || !x11Display || !userChoice.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void WindowPlatform::applyToEnvironment() {
    const QByteArray platform =
        forced(qgetenv("XDG_SESSION_TYPE"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
               !qEnvironmentVariableIsEmpty("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace Parlo
