/*
 * Builds the texts that explain how to bind a shortcut and what the way it is watched can't do.
 * The functions keep no state, so they can be called in any order. compositorBindings turns one
 * shortcut into key specifications in three syntaxes and fills a fixed template with them; the
 * others return set sentences, two of them with a value put in.
 */
#include "KeyboardAdvice.h"

namespace Parlo::KeyboardAdvice {

namespace {

// Appended as it stands by desktopToggle and portalRefused, so the text before it has to end with
// a space.
const QString holdToTalkHint = QStringLiteral(
    "For hold-to-talk, add yourself to the “input” group and install Parlo's udev rule "
    "(data/udev/70-parlo-uinput.rules), then log in again.");

// Works on a copy of the list, so the caller's modifiers stay as they were. Without modifiers the
// result is the key alone, with no separator in front.
QString joined(const QStringList& modifiers, const QString& key, QChar separator) {
    QStringList parts = modifiers;
    parts.append(key);
    return parts.join(separator);
}

} // namespace

// Control, option and K, with the keysym name "k", give Ctrl+Mod1+k for sway, Control+Alt k for
// river and CTRL ALT, k for Hyprland. The cancel keys are then Ctrl+Mod1+k+Escape, Control+Alt
// Escape and CTRL ALT, Escape.
QString compositorBindings(const SignalledShortcut& shortcut, const QString& parlo) {
    // An invalid shortcut has no key to name, so a prompt takes the place of the lines.
    if (!shortcut.valid())
        return QStringLiteral("Record a shortcut first; the lines to add to your compositor's "
                              "configuration appear here.");
    const QString key = shortcut.keysymName();
    // While the shortcut is held, Escape comes with the shortcut's modifiers (Right Ctrl's is
    // Ctrl). sway counts a held modifier key as a modifier only, any other held key as a key.
    const QStringList swayModifiers =
        shortcut.isFn() ? QStringList{QStringLiteral("Ctrl")}
                        : shortcut.modifierNames({"Ctrl", "Mod1", "Shift", "Mod4"});
    const QString sway =
        joined(shortcut.modifierNames({"Ctrl", "Mod1", "Shift", "Mod4"}), key, u'+');
    // An ordinary key stays in the list, in front of Escape, because it is still down. Fn is
    // itself a modifier key, so its cancel is just Ctrl+Escape.
    const QString swayCancel =
        joined(shortcut.isFn() ? swayModifiers : swayModifiers + QStringList{key},
               QStringLiteral("Escape"), u'+');
    const QStringList riverModifierList =
        shortcut.modifierNames({"Control", "Alt", "Shift", "Super"});
    // river takes the modifiers and the key as two words. The modifier word can't be left out of
    // the shortcut's binding, so None fills it when there are no modifiers.
    const QString riverModifiers = riverModifierList.join(u'+');
    const QString river =
        (riverModifiers.isEmpty() ? QStringLiteral("None") : riverModifiers) + u' ' + key;
    const QString riverCancel =
        (shortcut.isFn() ? QStringLiteral("Control") : riverModifiers) + QStringLiteral(" Escape");
    const QStringList hyprlandModifierList =
        shortcut.modifierNames({"CTRL", "ALT", "SHIFT", "SUPER"});
    // The comma stays even without modifiers: Hyprland reads the text before it as the modifier
    // field, which may be empty.
    const QString hyprland = hyprlandModifierList.join(u' ') + u',' + u' ' + key;
    const QString hyprlandCancel =
        (shortcut.isFn() ? QStringLiteral("CTRL") : hyprlandModifierList.join(u' ')) +
        QStringLiteral(", Escape");
    // One arg call replaces all seven markers in a single pass, so a percent sign followed by a
    // digit inside `parlo` is not expanded again. The undo keys are fixed in the template and must
    // stay in step with undoByBinding.
    return QStringLiteral("Add these lines to your compositor's configuration, then reload it.\n\n"
                          "sway:\n"
                          "bindsym --no-repeat %1 exec %7 --ptt press\n"
                          "bindsym --release %1 exec %7 --ptt release\n"
                          "bindsym %2 exec %7 --ptt cancel\n"
                          "bindsym Mod4+z exec %7 --ptt undo\n\n"
                          "river:\n"
                          "riverctl map normal %3 spawn \"%7 --ptt press\"\n"
                          "riverctl map -release normal %3 spawn \"%7 --ptt release\"\n"
                          "riverctl map normal %4 spawn \"%7 --ptt cancel\"\n"
                          "riverctl map normal Super Z spawn \"%7 --ptt undo\"\n\n"
                          "Hyprland:\n"
                          "bind = %5, exec, %7 --ptt press\n"
                          "bindr = %5, exec, %7 --ptt release\n"
                          "bind = %6, exec, %7 --ptt cancel\n"
                          "bind = SUPER, z, exec, %7 --ptt undo\n\n"
                          "Escape pressed while you hold the shortcut cancels the dictation, and "
                          "Super+Z takes the last insertion back (choose other keys if you like). "
                          "If the release of the shortcut is lost (sway drops it when another key "
                          "is pressed during the hold), that dictation is cancelled at the next "
                          "press.")
        .arg(sway, swayCancel, river, riverCancel, hyprland, hyprlandCancel, parlo);
}

// arg applies to the first text only, before the hint is added, and puts the same word at all
// three %1 markers.
QString desktopToggle(const QString& parlo) {
    return QStringLiteral(
               "This desktop can't tell Parlo when a key is released. In Settings → Keyboard → "
               "Custom Shortcuts, add a shortcut that runs “%1 --ptt toggle”: press it to "
               "start dictating and again to stop. Escape can't cancel here: add another "
               "shortcut that runs “%1 --ptt cancel”, and one that runs “%1 --ptt undo” to take "
               "the last insertion back. ")
               .arg(parlo) +
           holdToTalkHint;
}

QString undoByBinding() {
    return QStringLiteral("Super+Z undoes (the key Setup's lines bind).");
}

QString undoByDesktopShortcut() {
    return QStringLiteral("Your “--ptt undo” shortcut undoes.");
}

QString portalWaiting() {
    return QStringLiteral("Waiting for the desktop to confirm Parlo's shortcut.");
}

QString portalBound(const QString& trigger) {
    // An empty trigger would leave a gap in the sentence, so a general wording replaces it.
    QString text = trigger.isEmpty() ? QStringLiteral("Hold the shortcut to dictate.")
                                     : QStringLiteral("Hold %1 to dictate.").arg(trigger);
    return text + QStringLiteral(" Escape can't cancel here: to cancel by key, assign one to "
                                 "“Cancel dictation” in the desktop's shortcut settings.");
}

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
