/*
 * Collects what the session offers into one value, from which desktopFamily() later derives the
 * kind of desktop. detect() reads the environment first, because isWayland() needs the session
 * type to decide whether the slower questions to the compositor and the session bus are asked. In
 * other sessions it returns early, with the globals still false and the portal versions still 0.
 */
#include "SessionFacts.h"

#include "keyboard/evdev/EvdevKeyboardTap.h"
#include "portal/PortalVersion.h"
#include "wayland/WaylandGlobals.h"

#include <QDBusConnection>
#include <QtGlobal>
#include <initializer_list>

namespace Parlo {

namespace {

// Passed to the compositor probe and to both portal lookups, which run one after another, so their
// waits can add up.
constexpr std::chrono::milliseconds probeTimeout{1000};

// Compares whole parts without regard to case: "ubuntu:gnome" matches "GNOME", but "GNOME-Classic"
// does not.
bool desktopNamed(const QByteArray& currentDesktop, std::initializer_list<const char*> names) {
    for (const QByteArray& part : currentDesktop.split(':'))
        for (const char* name : names)
            if (part.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

} // namespace

SessionFacts::DesktopFamily SessionFacts::desktopFamily() const {
    // The compositors' own variables are tested before the other families, so they win even when
    // currentDesktop is empty or names GNOME.
    if (swaySocket || hyprlandInstance ||
        desktopNamed(currentDesktop, {"sway", "river", "Hyprland", "wlroots"}))
        return DesktopFamily::wlroots;
    if (desktopNamed(currentDesktop, {"GNOME"}))
        return DesktopFamily::gnome;
    if (desktopNamed(currentDesktop, {"KDE"}))
        return DesktopFamily::kde;
    return DesktopFamily::other;
}

SessionFacts SessionFacts::detect() {
    SessionFacts facts;
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    if (facts.sessionType.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        facts.sessionType = "wayland";
    facts.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    facts.evdevUsable = EvdevKeyboardTap::usable();
    facts.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    facts.swaySocket = !qEnvironmentVariableIsEmpty("SWAYSOCK");
    facts.hyprlandInstance = !qEnvironmentVariableIsEmpty("HYPRLAND_INSTANCE_SIGNATURE");
    if (!facts.isWayland())
        return facts;

    const WaylandGlobals globals = WaylandGlobals::probe(probeTimeout);
    facts.virtualKeyboardManager = globals.has("zwp_virtual_keyboard_manager_v1");
    facts.dataControlManager = globals.has("zwlr_data_control_manager_v1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    facts.globalShortcutsPortal = portalVersion(bus, PortalNames::globalShortcuts, probeTimeout);
    facts.remoteDesktopPortal = portalVersion(bus, PortalNames::remoteDesktop, probeTimeout);
    return facts;
}

} // namespace Parlo
