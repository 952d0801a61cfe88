#pragma once

#include "SwayDesktop.h"
#include "SwayKeyboard.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ParloTesting {

// The real `parlo` in a sway session as a user runs it there: started with the session (and its
// `--autostart` argument), then set up as its Setup says: the sway lines of Setup's shortcut
// advice, read from the window over AT-SPI, are bound in the compositor, and the shortcut is
// held through them. It hears a virtual microphone (a sound server of the session whose default
// source the test feeds) and types through its virtual keyboard. Make the desktop without
// bindings and apply it to this process first. Throws ParloBench::BenchError.
class SwayDictation {
public:
    struct Result {
        // From the release of the shortcut to the first character in the target.
        double firstCharacterMs = 0;
        QString text;
    };

    struct Options {
        // A local model runtime (host:port) that rewrites every dictation in `style`.
        QString modelRuntime;
        QString style = QStringLiteral("literal");
        // Whether the session's accessibility is on (org.a11y.Status IsEnabled).
        bool accessibility = true;
    };

    explicit SwayDictation(SwayDesktop& desktop);
    SwayDictation(SwayDesktop& desktop, Options options);

    // The sway lines Setup showed, as they were bound.
    const QStringList& bindings() const { return bindings_; }

    // Holds the shortcut while `wavPath` plays into the microphone, lets go and waits until the
    // target's text has stayed the same for a while.
    Result run(const SwayDesktop::Target& target, const QString& wavPath);
    // Holds the shortcut while `wavPath` plays, then runs `duringHold` before letting go.
    void hold(const QString& wavPath, const std::function<void(SwayKeyboard&)>& duringHold);
    // The text `target` gained after `before`, once it has stayed the same for a while; `since`
    // is when the wait began (BenchClock).
    Result waitForTyping(const SwayDesktop::Target& target, const QString& before, double since,
                         int patience = patienceMs);
    SwayKeyboard& keyboard() { return keyboard_; }
    ParloBench::BenchProcess& parlo() { return *parlo_; }
    // Runs `parlo --ptt <command>` in the session, as a key binding would; its exit code.
    int sendCommand(const QString& command) const;
    // The texts Parlo's windows show that contain `fragment`, read over AT-SPI by a program of
    // the session's user.
    QStringList parloShows(const QString& fragment) const;
    // Plays `wavPath` into the microphone, to its end.
    void play(const QString& wavPath) const;

    static constexpr int patienceMs = 30000;

private:
    static constexpr int leadMs = 150;
    static constexpr int tailMs = 250;
    static constexpr int quietMs = 1500;

    // Opens Setup as a second launch does, reads its sway lines, closes it and binds them.
    void bindAsSetupSays();

    SwayDesktop& desktop_;
    QString soundServer_;
    ParloBench::BenchProcess* parlo_ = nullptr;
    SwayKeyboard keyboard_;
    QStringList bindings_;
};

} // namespace ParloTesting
