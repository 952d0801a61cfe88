#pragma once

#include <QByteArray>

namespace Parlo {

// Parlo's windows go through X11, under Wayland too (XWayland): only there can the capture panel
// keep out of a tiling compositor's way (no Wayland protocol Qt 6.4 speaks lets a window float
// unfocused), and only there is it placed where Parlo puts it.
class WindowPlatform {
public:
    // The Qt platform plugin to force: "xcb" in a Wayland session that has an X display, unless
    // the user named a plugin in $QT_QPA_PLATFORM; otherwise none (empty).
    static QByteArray forced(const QByteArray& sessionType, bool waylandDisplay, bool x11Display,
                             const QByteArray& userChoice);
    // The Qt platform theme to ask for: the desktop portal's, whose file dialogs are the
    // desktop's own file chooser (it keeps Qt's own dialog where the session runs no portal),
    // when it is installed and the user named no theme in $QT_QPA_PLATFORMTHEME; otherwise none.
    static QByteArray theme(const QByteArray& userChoice, bool portalThemeInstalled);
    // Sets $QT_QPA_PLATFORM and $QT_QPA_PLATFORMTHEME for this process from its environment.
    // Call before the application object exists.
    static void applyToEnvironment();
};

} // namespace Parlo
