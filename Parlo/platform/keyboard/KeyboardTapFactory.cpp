/*
 * Picks the way the shortcut is watched from the facts of the session, words it for the user and
 * builds the matching tap. The choice is kept apart from the construction: chooseKeyboardBackend
 * only reads the facts, and its result is what the other two functions switch on. makeKeyboardTap
 * also puts the label into the shared status.
 */
#include "KeyboardTapFactory.h"

#include "command/CommandKeyboardTap.h"
#include "evdev/EvdevKeyboardTap.h"
#include "portal/GlobalShortcutsTap.h"
#include "x11/X11KeyboardTap.h"

#include "Parlo/instance/ParloInvocation.h"
#include <QCoreApplication>

namespace Parlo {

// The first match wins, so the order of the tests is the order of preference. A Wayland session on
// wlroots without usable evdev and with globalShortcutsPortal at 0 gets compositorBindings; with
// the portal at 1 it gets globalShortcuts.
KeyboardBackend chooseKeyboardBackend(const SessionFacts& facts) {
    // Outside Wayland, x11 is also the answer when neither an X display nor evdev is there.
    if (!facts.isWayland())
        return facts.evdevUsable && !facts.x11Display ? KeyboardBackend::evdev
                                                      : KeyboardBackend::x11;
    if (facts.evdevUsable)
        return KeyboardBackend::evdev;
    if (facts.globalShortcutsPortal > 0)
        return KeyboardBackend::globalShortcuts;
    if (facts.desktopFamily() == SessionFacts::DesktopFamily::wlroots)
        return KeyboardBackend::compositorBindings;
    return KeyboardBackend::desktopToggle;
}

// The text is translated at the time of the call, so a label already stored does not follow a
// later change of language.
QString keyboardBackendLabel(KeyboardBackend backend) {
    switch (backend) {
    case KeyboardBackend::x11:
        return QCoreApplication::translate(
            "KeyboardBackend", "The shortcut works in every application on this desktop (X11).");
    case KeyboardBackend::evdev:
        return QCoreApplication::translate(
            "KeyboardBackend",
            "The shortcut works in every application, read from the keyboard itself (evdev).");
    case KeyboardBackend::globalShortcuts:
        return QCoreApplication::translate(
            "KeyboardBackend",
            "The desktop passes the shortcut on to Parlo in every application (GlobalShortcuts "
            "portal).");
    case KeyboardBackend::compositorBindings:
        return QCoreApplication::translate(
            "KeyboardBackend",
            "Your compositor's key bindings start and stop dictation (compositor bindings).");
    case KeyboardBackend::desktopToggle:
        return QCoreApplication::translate(
            "KeyboardBackend",
            "A desktop shortcut starts dictation and a second press stops it (desktop shortcut).");
    }
    // Reached only with a value outside the enumeration; each named backend returns above.
    return {};
}

std::unique_ptr<ParloCore::KeyboardTap> makeKeyboardTap(KeyboardBackend backend,
                                                        PushToTalkInbox& inbox,
                                                        std::shared_ptr<KeyboardTapStatus> status,
                                                        const QDBusConnection& bus) {
    // Has to come before the switch, where some cases move `status` away. It is dereferenced for
    // every backend, so it must not be null.
    status->setLabel(keyboardBackendLabel(backend));
    switch (backend) {
    case KeyboardBackend::evdev:
        return std::make_unique<EvdevKeyboardTap>();
    case KeyboardBackend::globalShortcuts:
        return std::make_unique<GlobalShortcutsTap>(bus, std::move(status));
    case KeyboardBackend::compositorBindings:
        return std::make_unique<CommandKeyboardTap>(
            CommandKeyboardTap::Mode::holdToTalk, inbox, std::move(status),
            CommandKeyboardTap::defaultMaximumHold, ParloInvocation::current());
    // Differs from compositorBindings in the mode alone, which decides the advice shown.
    case KeyboardBackend::desktopToggle:
        return std::make_unique<CommandKeyboardTap>(
            CommandKeyboardTap::Mode::toggle, inbox, std::move(status),
            CommandKeyboardTap::defaultMaximumHold, ParloInvocation::current());
    // Leaves the switch for the return below, so a value outside the enumeration gets the X11 tap
    // too.
    case KeyboardBackend::x11:
        break;
    }
    return std::make_unique<X11KeyboardTap>();
}

} // namespace Parlo
