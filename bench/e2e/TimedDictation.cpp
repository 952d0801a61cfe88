/*
 * Plays one recording while the shortcut is held over an emptied field, then polls that field
 * until it settles and reports its changes relative to the release.
 */
#include "TimedDictation.h"

#include "bench/BenchClock.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"

using namespace ParloBench;

TimedDictation::TimedDictation(DesktopBench& bench, BenchTarget& target,
                               BenchMicrophone& microphone)
    : target_(target)
    , microphone_(microphone)
    , keys_(bench) {}

TimedDictation::Result TimedDictation::run(const QString& field, const QString& wavPath, int leadMs,
                                           int tailMs) {
    target_.focus(field);
    target_.setText(field, {});
    keys_.press(shortcutKeycode);
    pause(leadMs);
    microphone_.play(wavPath);
    pause(tailMs);
    const double released = keys_.release(shortcutKeycode);
    TargetField arrived;
    waitUntil(
        [&] {
            // Kept outside the lambda, so the poll that ends the wait also leaves its snapshot for
            // the result.
            arrived = target_.field(field);
            return arrived.lastChangeMs &&
                   monotonicMilliseconds() - *arrived.lastChangeMs > quietMs;
        },
        patienceMs, QStringLiteral("the dictated text in the target's %1 field").arg(field));
    // A release at 5000 with changes from 5200 to 5900 gives 200 and 900.
    return {*arrived.firstChangeMs - released, *arrived.lastChangeMs - released, arrived.text};
}
