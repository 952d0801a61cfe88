#pragma once

#include "bench/XTestKeys.h"

#include <QString>

namespace ParloBench {
class BenchMicrophone;
class BenchTarget;
class DesktopBench;
} // namespace ParloBench

// One whole dictation into the target's focused field, timed from the shortcut's release to the
// first and to the last character that reached the field. The shortcut is Right Ctrl, which plays
// Fn, sent by keycode through XTest so that the release instant is known to a fraction of a
// millisecond.
class TimedDictation {
public:
    struct Result {
        double firstCharacterMs = 0;
        double lastCharacterMs = 0;
        QString text;
    };

    TimedDictation(ParloBench::DesktopBench& bench, ParloBench::BenchTarget& target,
                   ParloBench::BenchMicrophone& microphone);

    // Empties `field`, holds the shortcut while `wavPath` plays (starting `leadMs` after the
    // press, released `tailMs` after playback ended), lets go and waits until the field has
    // stayed unchanged for a while; throws BenchError when nothing arrives.
    Result run(const QString& field, const QString& wavPath, int leadMs = 150, int tailMs = 250);

private:
    static constexpr int shortcutKeycode = 105; // Right Ctrl
    static constexpr int quietMs = 1500;        // no further change: the insertion has ended
    static constexpr int patienceMs = 30000;

    ParloBench::BenchTarget& target_;
    ParloBench::BenchMicrophone& microphone_;
    ParloBench::XTestKeys keys_;
};
