#pragma once

#include <QString>
#include <QStringList>

namespace ParloBench {

class DesktopBench;

// Plays the user's keys on the bench display with xdotool (XTest), to whichever window has the
// keyboard focus. Key names are X keysym names: "Control_R", "Escape", "a", "ctrl+alt+k".
// Every call waits until xdotool is done, keeping the event loop running; throws BenchError.
class BenchKeyboard {
public:
    explicit BenchKeyboard(const DesktopBench& bench);

    // Types `text` (any Unicode; xdotool binds spare keycodes to characters the keymap lacks).
    void type(const QString& text, int delayBetweenKeysMs = 12) const;
    // Presses and releases a key or a combination.
    void tap(const QString& key) const;
    // The same with no gap at all between its keys' presses and releases, as a fast typist's.
    void tapAtOnce(const QString& key) const;
    // Keys going down ("+Escape") and up ("-Control_R") in one xdotool run with no gap.
    void keysAtOnce(const QStringList& keys) const;
    void keyDown(const QString& key) const;
    void keyUp(const QString& key) const;
    // Presses `key`, keeps it down for `milliseconds`, releases it.
    void hold(const QString& key, int milliseconds) const;
    // Two taps with `gapMs` between the first release and the second press.
    void doubleTap(const QString& key, int gapMs = 150) const;

private:
    void xdotool(const QStringList& arguments) const;

    const DesktopBench& bench_;
};

} // namespace ParloBench
