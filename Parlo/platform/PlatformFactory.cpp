#include "PlatformFactory.h"

#include "activation/x11/X11WindowActivation.h"
#include "focus/atspi/AtspiFocusInspector.h"
#include "focusreturn/x11/X11FocusReturn.h"
#include "frontmost/atspi/AtspiFrontmostApplication.h"
#include "frontmost/sway/SwayFrontmostApplication.h"
#include "frontmost/x11/X11FrontmostApplication.h"
#include "keyboard/KeyboardTapFactory.h"
#include "panel/x11/X11PanelWindowing.h"
#include "permissions/x11/X11Permissions.h"
#include "typer/TyperFactory.h"
#include "x11/X11Display.h"

namespace Parlo {

PlatformServices makePlatformServices(const SessionFacts& facts, ParloCore::Clock& clock) {
    PlatformServices services;
    // Typing, focus return, the application in front and secure input go through the X server
    // (XWayland under Wayland); focus inspection through the accessibility bus.
    auto display = std::make_shared<X11Display>();
    services.connections.push_back(display);
    // On sway the virtual keyboard types and the compositor's tree names the window in front:
    // neither needs the accessibility bus.
    const bool compositorTypes = facts.isWayland() && facts.swaySocket;
    services.permissions =
        std::make_unique<X11Permissions>(*display, !facts.isWayland(), !compositorTypes);
    services.focus = std::make_unique<AtspiFocusInspector>();
    services.focusReturn = std::make_unique<X11FocusReturn>(*display);
    // _NET_ACTIVE_WINDOW knows X windows only. sway's tree knows native Wayland windows too;
    // on other Wayland desktops the accessibility bus does, for applications that expose
    // themselves there.
    if (facts.isWayland() && facts.swaySocket)
        services.frontmost =
            std::make_unique<SwayFrontmostApplication>(qEnvironmentVariable("SWAYSOCK"));
    else if (facts.isWayland())
        services.frontmost = std::make_unique<AtspiFrontmostApplication>(
            std::make_unique<X11FrontmostApplication>(*display));
    else
        services.frontmost = std::make_unique<X11FrontmostApplication>(*display);
    const TyperBackend typer = chooseTyperBackend(facts);
    services.typer = makeTyper(typer, *display, QDBusConnection::sessionBus(), clock);
    services.keyboardStatus = std::make_shared<KeyboardTapStatus>();
    services.keyboardStatus->setTyping(typerBackendLabel(typer, facts));
    services.pushToTalk = std::make_shared<PushToTalkInbox>();
    services.keyboardTap = makeKeyboardTap(chooseKeyboardBackend(facts), *services.pushToTalk,
                                           services.keyboardStatus, QDBusConnection::sessionBus());
    services.activation = std::make_unique<X11WindowActivation>(*display);
    services.panel = std::make_unique<X11PanelWindowing>(*display);
    services.panelBypassesWindowManager = panelBypassesWindowManager(facts);
    return services;
}

bool panelBypassesWindowManager(const SessionFacts& facts) {
    return facts.isWayland() && facts.desktopFamily() == SessionFacts::DesktopFamily::wlroots;
}

} // namespace Parlo
