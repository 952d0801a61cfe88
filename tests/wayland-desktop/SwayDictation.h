#pragma once

#include "SwayDesktop.h"
#include "SwayKeyboard.h"

#include <QString>

namespace ParloTesting {

// The real `parlo` in a sway session as a user runs it there: started with the session (and its
// `--autostart` argument), held through the compositor's bindings that run `parlo --ptt press`
// and `parlo --ptt release`, hearing a virtual microphone (a sound server of the session whose
// default source the test feeds) and typing through its virtual keyboard. The desktop must have
// been made with bindings() and applied to this process. Throws ParloBench::BenchError.
class SwayDictation {
public:
    struct Result {
        // From the release of the shortcut to the first character in the target.
        double firstCharacterMs = 0;
        QString text;
    };

    // The lines a user pastes into sway's configuration, for Right Ctrl.
    static QString bindings();

    explicit SwayDictation(SwayDesktop& desktop);

    // Holds the shortcut while `wavPath` plays into the microphone, lets go and waits until the
    // target's text has stayed the same for a while.
    Result run(const SwayDesktop::Target& target, const QString& wavPath);
    ParloBench::BenchProcess& parlo() { return *parlo_; }
    // Runs `parlo --ptt <command>` in the session, as a key binding would; its exit code.
    int sendCommand(const QString& command) const;

private:
    static constexpr int leadMs = 150;
    static constexpr int tailMs = 250;
    static constexpr int quietMs = 1500;
    static constexpr int patienceMs = 30000;

    void play(const QString& wavPath) const;

    SwayDesktop& desktop_;
    QString soundServer_;
    ParloBench::BenchProcess* parlo_ = nullptr;
    SwayKeyboard keyboard_;
};

} // namespace ParloTesting
