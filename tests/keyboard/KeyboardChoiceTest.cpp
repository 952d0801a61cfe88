/*
 * Checks, against session facts filled in by hand, which keyboard tap and which typer are chosen,
 * whether the panel bypasses the window manager, and what the setup labels say. Small builders
 * make a base session and wrappers add one ability at a time, so a table row reads as a
 * description of a desktop. A second group of tests covers the Qt platform and theme that
 * WindowPlatform picks. The desktop family, on which part of the first table's expectations rests,
 * has a table of its own at the end.
 */
#include "Parlo/platform/PlatformFactory.h"
#include "Parlo/platform/SessionFacts.h"
#include "Parlo/platform/WindowPlatform.h"
#include "Parlo/platform/keyboard/KeyboardTapFactory.h"
#include "Parlo/platform/typer/TyperFactory.h"

#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

using Parlo::KeyboardBackend;
using Parlo::SessionFacts;
using Parlo::TyperBackend;

// One session with both backends expected for it. The name is printed with a failing check, as the
// facts themselves are not.
struct Case {
    const char* name;
    SessionFacts facts;
    KeyboardBackend keyboard;
    TyperBackend typer;
};

// A Wayland session with an X display, as XWayland gives. Sockets, virtual keyboards and the
// RemoteDesktop portal stay at the SessionFacts defaults until a wrapper below sets them.
SessionFacts wayland(const char* desktop, bool evdev, unsigned globalShortcuts) {
    SessionFacts facts;
    facts.sessionType = "wayland";
    facts.x11Display = true; // XWayland
    facts.evdevUsable = evdev;
    facts.currentDesktop = desktop;
    // Zero is used for a desktop without the portal: the two Hyprland rows differ only in this
    // number, and 0 moves the choice from globalShortcuts to compositorBindings.
    facts.globalShortcutsPortal = globalShortcuts;
    return facts;
}

// The type can be overridden for sessions that are neither X11 nor Wayland, such as "tty" or an
// empty, unknown type. The desktop name is left unset.
SessionFacts x11(bool display, bool evdev, const char* type = "x11") {
    SessionFacts facts;
    facts.sessionType = type;
    facts.x11Display = display;
    facts.evdevUsable = evdev;
    return facts;
}

// The facts are taken by value and handed back, so wrappers nest without changing a shared object.
// Both flags are written on each call, so a second call would overwrite the first one's sockets.
SessionFacts withSocket(SessionFacts facts, bool sway, bool hyprland) {
    facts.swaySocket = sway;
    facts.hyprlandInstance = hyprland;
    return facts;
}

SessionFacts withVirtualKeyboards(SessionFacts facts) {
    facts.virtualKeyboardManager = true;
    return facts;
}

SessionFacts withRemoteDesktop(SessionFacts facts) {
    facts.remoteDesktopPortal = 1;
    return facts;
}

// The rows pin an order of preference. On Wayland, usable evdev wins over the portal and the
// compositor's bindings, while an X11 session with a display keeps the x11 tap even with evdev.
// Hyprland shows the portal winning over bindings. For typing, virtual keyboards count on wlroots
// desktops under Wayland and the RemoteDesktop portal on GNOME and KDE; the other rows fall back
// to xtest, even where a portal or virtual keyboards are on offer.
TEST(KeyboardChoice, ChoosesTheTapAndTyperForTheSession) {
    const Case cases[] = {
        {"X11", x11(true, false), KeyboardBackend::x11, TyperBackend::xtest},
        {"X11 with evdev access", x11(true, true), KeyboardBackend::x11, TyperBackend::xtest},
        {"console with evdev", x11(false, true, "tty"), KeyboardBackend::evdev,
         TyperBackend::xtest},
        {"nothing known", x11(false, false, ""), KeyboardBackend::x11, TyperBackend::xtest},
        {"GNOME 43", wayland("GNOME", false, 0), KeyboardBackend::desktopToggle,
         TyperBackend::xtest},
        {"Ubuntu GNOME 43", wayland("ubuntu:GNOME", false, 0), KeyboardBackend::desktopToggle,
         TyperBackend::xtest},
        {"GNOME 43 with evdev", wayland("GNOME", true, 0), KeyboardBackend::evdev,
         TyperBackend::xtest},
        {"GNOME 48", wayland("GNOME", false, 1), KeyboardBackend::globalShortcuts,
         TyperBackend::xtest},
        {"KDE", wayland("KDE", false, 1), KeyboardBackend::globalShortcuts, TyperBackend::xtest},
        {"KDE with evdev", wayland("KDE", true, 1), KeyboardBackend::evdev, TyperBackend::xtest},
        {"sway", withVirtualKeyboards(withSocket(wayland("sway", false, 0), true, false)),
         KeyboardBackend::compositorBindings, TyperBackend::virtualKeyboard},
        {"sway without XDG_CURRENT_DESKTOP",
         withVirtualKeyboards(withSocket(wayland("", false, 0), true, false)),
         KeyboardBackend::compositorBindings, TyperBackend::virtualKeyboard},
        {"sway with evdev", withVirtualKeyboards(withSocket(wayland("sway", true, 0), true, false)),
         KeyboardBackend::evdev, TyperBackend::virtualKeyboard},
        {"sway that offers no virtual keyboards",
         withSocket(wayland("sway", false, 0), true, false), KeyboardBackend::compositorBindings,
         TyperBackend::xtest},
        {"river", withVirtualKeyboards(wayland("river", false, 0)),
         KeyboardBackend::compositorBindings, TyperBackend::virtualKeyboard},
        {"Hyprland with its portal",
         withVirtualKeyboards(withSocket(wayland("Hyprland", false, 1), false, true)),
         KeyboardBackend::globalShortcuts, TyperBackend::virtualKeyboard},
        {"Hyprland without a portal",
         withVirtualKeyboards(withSocket(wayland("Hyprland", false, 0), false, true)),
         KeyboardBackend::compositorBindings, TyperBackend::virtualKeyboard},
        {"KDE that offers virtual keyboards", withVirtualKeyboards(wayland("KDE", false, 1)),
         KeyboardBackend::globalShortcuts, TyperBackend::xtest},
        {"X11 session of a wlroots desktop", withVirtualKeyboards(x11(true, false)),
         KeyboardBackend::x11, TyperBackend::xtest},
        {"unknown Wayland desktop", wayland("", false, 0), KeyboardBackend::desktopToggle,
         TyperBackend::xtest},
        {"GNOME 43 with the RemoteDesktop portal", withRemoteDesktop(wayland("GNOME", false, 0)),
         KeyboardBackend::desktopToggle, TyperBackend::remoteDesktop},
        {"GNOME 48 with the RemoteDesktop portal and evdev",
         withRemoteDesktop(wayland("ubuntu:GNOME", true, 1)), KeyboardBackend::evdev,
         TyperBackend::remoteDesktop},
        {"KDE with the RemoteDesktop portal", withRemoteDesktop(wayland("KDE", false, 1)),
         KeyboardBackend::globalShortcuts, TyperBackend::remoteDesktop},
        {"sway with a RemoteDesktop portal",
         withRemoteDesktop(
             withVirtualKeyboards(withSocket(wayland("sway", false, 0), true, false))),
         KeyboardBackend::compositorBindings, TyperBackend::virtualKeyboard},
        {"unknown Wayland desktop with a RemoteDesktop portal",
         withRemoteDesktop(wayland("", false, 0)), KeyboardBackend::desktopToggle,
         TyperBackend::xtest},
        {"X11 GNOME session with the RemoteDesktop portal", withRemoteDesktop(x11(true, false)),
         KeyboardBackend::x11, TyperBackend::xtest},
    };
    // The checks are EXPECT, not ASSERT, so one wrong row does not hide the results of those after
    // it.
    for (const Case& c : cases) {
        EXPECT_EQ(Parlo::chooseKeyboardBackend(c.facts), c.keyboard) << c.name;
        EXPECT_EQ(Parlo::chooseTyperBackend(c.facts), c.typer) << c.name;
        // The panel's expectation is worked out from the facts instead of being a column in the
        // table. Both halves must hold: the sway rows expect true, the GNOME rows are Wayland but
        // not wlroots and expect false.
        const bool wlrootsWayland =
            c.facts.isWayland() && c.facts.desktopFamily() == SessionFacts::DesktopFamily::wlroots;
        EXPECT_EQ(Parlo::panelBypassesWindowManager(c.facts), wlrootsWayland) << c.name;
    }
}

// Forcing xcb takes three things together: an X display, no choice by the user, and a Wayland
// session. WAYLAND_DISPLAY alone is enough when the session type is empty, but a type of "x11"
// outweighs it, as in the nested compositor row.
TEST(WindowPlatform, ForcesXcbUnderWaylandWhenAnXDisplayIsThere) {
    const struct {
        const char* name;
        const char* sessionType;
        bool waylandDisplay;
        bool x11Display;
        const char* userChoice;
        // An empty string means that nothing is forced. QByteArray compares null and empty as
        // equal, so either result passes.
        const char* forced;
    } cases[] = {
        {"Wayland with XWayland", "wayland", true, true, "", "xcb"},
        {"WAYLAND_DISPLAY only, with XWayland", "", true, true, "", "xcb"},
        {"Wayland without XWayland", "wayland", true, false, "", ""},
        {"the user's own choice", "wayland", true, true, "wayland", ""},
        {"X11", "x11", false, true, "", ""},
        {"X11 session with a nested compositor", "x11", true, true, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parlo::WindowPlatform::forced(c.sessionType, c.waylandDisplay, c.x11Display,
                                                c.userChoice),
                  QByteArray(c.forced))
            << c.name;
}

TEST(WindowPlatform, AsksForThePortalThemeUnlessTheUserNamedOne) {
    EXPECT_EQ(Parlo::WindowPlatform::theme({}, true), QByteArray("xdgdesktopportal"));
    EXPECT_EQ(Parlo::WindowPlatform::theme({}, false), QByteArray());
    // A theme named by the user gives an empty answer even with the second argument true, so the
    // user's choice is not replaced.
    EXPECT_EQ(Parlo::WindowPlatform::theme("gtk3", true), QByteArray());
}

// The labels are compared whole, so a change of wording has to be made here as well.
TEST(KeyboardChoice, NamesTheBackendForSetup) {
    EXPECT_EQ(Parlo::keyboardBackendLabel(KeyboardBackend::globalShortcuts),
              QStringLiteral("The desktop passes the shortcut on to Parlo in every application "
                             "(GlobalShortcuts portal)."));
    EXPECT_EQ(Parlo::keyboardBackendLabel(KeyboardBackend::compositorBindings),
              QStringLiteral("Your compositor's key bindings start and stop dictation "
                             "(compositor bindings)."));
}

TEST(TyperChoice, NamesTheTyperAndWhatItCannotReach) {
    SessionFacts x11Session;
    x11Session.sessionType = "x11";
    SessionFacts gnome;
    gnome.sessionType = "wayland";
    gnome.currentDesktop = "GNOME";
    EXPECT_EQ(Parlo::typerBackendLabel(TyperBackend::virtualKeyboard, gnome),
              QStringLiteral("Text is typed at the cursor of the application you're using "
                             "(virtual keyboard)."));
    EXPECT_EQ(Parlo::typerBackendLabel(TyperBackend::xtest, x11Session),
              QStringLiteral("Text is typed at the cursor of the application you're using "
                             "(X11 XTest)."));
    // The same xtest backend needs another label under Wayland than in the X11 session above. Only
    // the limiting word is looked for, which leaves the rest of the sentence free to change.
    EXPECT_TRUE(Parlo::typerBackendLabel(TyperBackend::xtest, gnome).contains(u"only"));
    EXPECT_TRUE(Parlo::typerBackendLabel(TyperBackend::remoteDesktop, gnome)
                    .contains(QStringLiteral("(RemoteDesktop portal)")));
}

TEST(SessionFacts, TellsTheDesktopFamily) {
    using Family = SessionFacts::DesktopFamily;
    // The socket rows leave the desktop name empty, so that the socket alone has to decide the
    // family. "ubuntu:GNOME" checks that a name within a colon-separated list is found.
    const struct {
        const char* desktop;
        bool sway;
        bool hyprland;
        Family expected;
    } cases[] = {
        {"GNOME", false, false, Family::gnome},      {"ubuntu:GNOME", false, false, Family::gnome},
        {"KDE", false, false, Family::kde},          {"sway", false, false, Family::wlroots},
        {"", true, false, Family::wlroots},          {"", false, true, Family::wlroots},
        {"Hyprland", false, false, Family::wlroots}, {"XFCE", false, false, Family::other},
    };
    for (const auto& c : cases) {
        SessionFacts facts;
        facts.currentDesktop = c.desktop;
        facts.swaySocket = c.sway;
        facts.hyprlandInstance = c.hyprland;
        // All three inputs are printed, since two rows share an empty desktop name and could not
        // be told apart by it.
        EXPECT_EQ(facts.desktopFamily(), c.expected) << c.desktop << c.sway << c.hyprland;
    }
}

} // namespace
} // namespace ParloTesting
