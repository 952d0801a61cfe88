/*
 * Settles which Qt platform plugin and theme the process starts with. Two functions without side
 * effects make the choices, and applyToEnvironment feeds them the environment and the plugin
 * directory. It writes back only non-empty answers, so a value the user set stays as it is.
 */
#include "WindowPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

namespace Parlo {

QByteArray WindowPlatform::forced(const QByteArray& sessionType, bool waylandDisplay,
                                  bool x11Display, const QByteArray& userChoice) {
    // A session type that is set decides alone: "x11" beside a Wayland display still counts as
    // X11, while an empty type beside one counts as Wayland.
    const bool wayland = sessionType == "wayland" || (sessionType.isEmpty() && waylandDisplay);
    if (!wayland || !x11Display || !userChoice.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

QByteArray WindowPlatform::theme(const QByteArray& userChoice, bool portalThemeInstalled) {
    if (!userChoice.isEmpty() || !portalThemeInstalled)
        return {};
    return QByteArrayLiteral("xdgdesktopportal");
}

void WindowPlatform::applyToEnvironment() {
    const bool portalThemeInstalled =
        QFileInfo::exists(QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath))
                              .filePath(QStringLiteral("platformthemes/libqxdgdesktopportal.so")));
    const QByteArray chosenTheme = theme(qgetenv("QT_QPA_PLATFORMTHEME"), portalThemeInstalled);
    if (!chosenTheme.isEmpty())
        qputenv("QT_QPA_PLATFORMTHEME", chosenTheme);
    const QByteArray platform =
        forced(qgetenv("XDG_SESSION_TYPE"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
               !qEnvironmentVariableIsEmpty("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace Parlo
