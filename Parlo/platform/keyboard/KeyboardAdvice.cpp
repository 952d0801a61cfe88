/*
 * Builds the help texts for the different ways of catching the shortcut; the functions keep no
 * state, and the caller picks the one that fits. Most are fixed sentences, while
 * compositorBindings() spells one shortcut in three notations, because each compositor has its own
 * modifier names and separators.
 */
#include "KeyboardAdvice.h"

namespace Parlo::KeyboardAdvice {

namespace {

// Added straight after other sentences, so the texts that use it end in a space.
const QString holdToTalkHint = QStringLiteral(
    "For hold-to-talk, add yourself to the “input” group and install Parlo's udev rule "
    "(data/udev/70-parlo-uinput.rules), then log in again.");

// Without modifiers the result is the key alone, with no separator in front.
QString joined(const QStringList& modifiers, const QString& key, QChar separator) {
    QStringList parts = modifiers;
    parts.append(key);
    return parts.join(separator);
}

} // namespace

QString compositorBindings(const SignalledShortcut& shortcut) {
    if (!shortcut.valid())
        return QStringLiteral("Record a shortcut first; the lines to add to your compositor's "
                              "configuration appear here.");
    const QString key = shortcut.keysymName();
    // The three name lists share one order: control, alt, shift, super. Control and alt with the
    // key d become "Ctrl+Mod1+d" for sway, "Control+Alt d" for river and "CTRL ALT, d" for
    // Hyprland.
    const QString sway =
        joined(shortcut.modifierNames({"Ctrl", "Mod1", "Shift", "Mod4"}), key, u'+');
    const QString riverModifiers =
        shortcut.modifierNames({"Control", "Alt", "Shift", "Super"}).join(u'+');
    // riverctl takes modifiers and key as separate arguments, so "None" has to fill the first
    // place when there are no modifiers.
    const QString river =
        (riverModifiers.isEmpty() ? QStringLiteral("None") : riverModifiers) + u' ' + key;
    // The comma stays even without modifiers, giving ", d", because Hyprland tells the fields
    // apart by commas.
    const QString hyprland =
        shortcut.modifierNames({"CTRL", "ALT", "SHIFT", "SUPER"}).join(u' ') + u',' + u' ' + key;
    // One arg() call fills all the places together, so a percent sign in a key's text is not taken
    // for another placeholder.
    return QStringLiteral("Add these lines to your compositor's configuration, then reload it.\n\n"
                          "sway:\n"
                          "bindsym --no-repeat %1 exec parlo --ptt press\n"
                          "bindsym --release %1 exec parlo --ptt release\n\n"
                          "river:\n"
                          "riverctl map normal %2 spawn 'parlo --ptt press'\n"
                          "riverctl map -release normal %2 spawn 'parlo --ptt release'\n\n"
                          "Hyprland:\n"
                          "bind = %3, exec, parlo --ptt press\n"
                          "bindr = %3, exec, parlo --ptt release\n\n"
                          "Escape can't cancel here: bind a key of your choice to "
                          "“parlo --ptt cancel”. If a release is lost (sway drops it when another "
                          "key is pressed during the hold), the next press ends the dictation.")
        .arg(sway, river, hyprland);
}

QString desktopToggle() {
    return QStringLiteral(
               "This desktop can't tell Parlo when a key is released. In Settings → Keyboard → "
               "Custom Shortcuts, add a shortcut that runs “parlo --ptt toggle”: press it to "
               "start dictating and again to stop. Escape can't cancel here: add another "
               "shortcut that runs “parlo --ptt cancel”. ") +
           holdToTalkHint;
}

QString portalWaiting() {
    return QStringLiteral("Waiting for the desktop to confirm Parlo's shortcut.");
}

QString portalBound(const QString& trigger) {
    // The desktop may not describe the trigger; the general wording avoids a gap in the sentence.
    QString text = trigger.isEmpty() ? QStringLiteral("Hold the shortcut to dictate.")
                                     : QStringLiteral("Hold %1 to dictate.").arg(trigger);
    return text + QStringLiteral(" Escape can't cancel here: to cancel by key, assign one to "
                                 "“Cancel dictation” in the desktop's shortcut settings.");
}

// The hint helps here because chooseKeyboardBackend() prefers usable input devices to the portal.
QString portalRefused() {
    return QStringLiteral("The desktop did not allow Parlo's shortcut. Record the shortcut again "
                          "to ask once more. ") +
           holdToTalkHint;
}

QString portalClosed() {
    return QStringLiteral("The desktop ended Parlo's shortcut session. Record the shortcut "
                          "again, or restart Parlo.");
}

} // namespace Parlo::KeyboardAdvice
