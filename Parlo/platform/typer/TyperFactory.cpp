/*
 * Turns the facts about a session into a backend, a sentence describing it and the typer object.
 * The three functions share no state: the caller passes the `TyperBackend` from the first on to
 * the other two. XTest is the fallback throughout, so its case leaves the switch and is handled
 * after it.
 */
#include "TyperFactory.h"

#include "Parlo/platform/x11/X11Display.h"
#include "portal/RemoteDesktopTyper.h"
#include "wayland/VirtualKeyboardTyper.h"
#include "x11/LayoutKeys.h"
#include "x11/ModifierKeys.h"
#include "x11/XTestTyper.h"

#include <QCoreApplication>

namespace Parlo {

TyperBackend chooseTyperBackend(const SessionFacts& facts) {
    if (facts.isWayland() && facts.desktopFamily() == SessionFacts::DesktopFamily::wlroots &&
        facts.virtualKeyboardManager)
        return TyperBackend::virtualKeyboard;
    // A portal value of 0 fails the test below, so GNOME or KDE on Wayland without the portal
    // falls through to XTest.
    const auto family = facts.desktopFamily();
    if (facts.isWayland() &&
        (family == SessionFacts::DesktopFamily::gnome ||
         family == SessionFacts::DesktopFamily::kde) &&
        facts.remoteDesktopPortal > 0)
        return TyperBackend::remoteDesktop;
    return TyperBackend::xtest;
}

QString typerBackendLabel(TyperBackend backend, const SessionFacts& facts) {
    switch (backend) {
    case TyperBackend::virtualKeyboard:
        return QCoreApplication::translate(
            "TyperBackend",
            "Text is typed at the cursor of the application you're using (virtual keyboard).");
    case TyperBackend::remoteDesktop:
        return QCoreApplication::translate(
            "TyperBackend",
            "Text is typed at the cursor of the application you're using, with the clipboard for "
            "characters your keyboard layout lacks (RemoteDesktop portal). The desktop asks once "
            "per session whether Parlo may type: Parlo asks when you first dictate. If you "
            "refuse, the text waits in the review card.");
    case TyperBackend::xtest:
        break;
    }
    // XTest reaches all windows on X11 but just the XWayland ones on Wayland, so this backend
    // needs two texts.
    if (!facts.isWayland())
        return QCoreApplication::translate(
            "TyperBackend",
            "Text is typed at the cursor of the application you're using (X11 XTest).");
    return QCoreApplication::translate(
        "TyperBackend",
        "Text is typed only into applications running on XWayland here (X11 XTest). For other "
        "windows, turn on Review before inserting and use Copy.");
}

std::unique_ptr<KeyTyper> makeTyper(TyperBackend backend, X11Display& display,
                                    const QDBusConnection& bus, ParloCore::Clock& clock) {
    switch (backend) {
    // Both lambdas keep a reference to `display` and ask it for the connection when called, so
    // `display` must outlive the typer.
    case TyperBackend::remoteDesktop:
        // XWayland's keymap follows the layout the compositor uses for the seat.
        return std::make_unique<RemoteDesktopTyper>(
            bus,
            [&display]() -> RemoteDesktopTyper::LayoutTest {
                // Without an X connection no keysym counts as on the layout; the typer then pastes
                // everything except Return and Tab.
                if (!display.get())
                    return [](unsigned long) { return false; };
                // The test owns this snapshot through the shared pointer, so it stays valid after
                // the reader returns. A later layout change shows up when the reader is called
                // again.
                auto layout = std::make_shared<LayoutKeys>(LayoutKeys::read(display.get(), {}));
                return [layout](unsigned long keysym) { return layout->find(keysym) != nullptr; };
            },
            clock,
            // XWayland's keyboard state: the keys held while an X window has focus.
            [&display] {
                Display* x = display.get();
                return x && ModifierKeys::anyDown(x, ModifierKeys::codes(x));
            });
    case TyperBackend::virtualKeyboard:
        return std::make_unique<VirtualKeyboardTyper>(clock);
    case TyperBackend::xtest:
        break;
    }
    return std::make_unique<XTestTyper>(display, clock);
}

} // namespace Parlo
