/*
 * Checks the shortcut monitor in two ways. A table of scripts, each played by its own
 * MonitorScenario, covers what the monitor does with key events: holds, quick taps, latches,
 * chords, swallowed keys, and events that are late or interrupted. Two plain tests build the
 * monitor by hand to cover starting it, with and without permission for the tap. Time comes from a
 * manual clock and timer ticks are sent directly, so no test waits in real time.
 */
#include "MonitorScenario.h"

#include "ParloCore/shortcut/RecordingFlag.h"

#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

// One table row. The name becomes part of the test's name, and the script is written in the step
// language that MonitorScenario reads.
struct Scenario {
    const char* name;
    const char* script;
};

// The scripts pin the limits from both sides. A hold of 299 ms is a quick tap, one of 300 ms is
// not; a press 499 ms after that tap's release latches, one at 500 ms does not. A changed
// combination is still unknown after 999 ms and in force at 1000 ms, hence the +1000ms after most
// "combo" steps. "watch" shows up on the first event after the monitor has read the new
// combination, not on the "combo" step itself. Changing a limit in the monitor means changing the
// matching pair of scripts.
const Scenario scenarios[] = {
    {"FnHold", R"(
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"FnRepeatedDownWhileHeldChangesNothing", R"(
        fn down -> pass press
        fn down -> pass
        fn up -> pass release
        fn up -> pass
    )"},
    {"FnQuickTapThenPressWithinWindowLatches", R"(
        fn down -> pass press
        +100ms
        fn up -> pass release
        +300ms
        fn down -> pass press
        +2000ms
        # latched: the release is ignored and recording goes on
        fn up -> pass
        +3000ms
        fn down -> pass release
        +100ms
        fn up -> pass
        # the latch is over: a later press is an ordinary hold
        +1000ms
        fn down -> pass press
        fn up -> pass release
    )"},
    {"FnSecondPressAfterWindowIsOrdinaryHold", R"(
        fn down -> pass press
        +100ms
        fn up -> pass release
        +600ms
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"HoldOfExactlyQuickTapLimitIsNoQuickTap", R"(
        fn down -> pass press
        +300ms
        fn up -> pass release
        +100ms
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"HoldJustUnderQuickTapLimitIsQuickTap", R"(
        fn down -> pass press
        +299ms
        fn up -> pass release
        +499ms
        fn down -> pass press
        fn up -> pass
    )"},
    {"PressExactlyAtLatchWindowDoesNotLatch", R"(
        fn down -> pass press
        +100ms
        fn up -> pass release
        +500ms
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"OtherKeysPassWhileFnHeldAndMakeItAChord", R"(
        fn down -> pass press
        a down fn -> pass chord
        a up fn -> pass
        ctrl down fn -> pass
        fn up ctrl -> pass
    )"},
    // Right Ctrl+A, then Right Ctrl+K within half a second, each under the quick-tap limit.
    {"QuickChordsAreNoQuickTapsAndNeverLatch", R"(
        fn down -> pass press
        +50ms
        a down fn -> pass chord
        +50ms
        a up fn -> pass
        fn up -> pass
        +200ms
        fn down -> pass press
        +50ms
        k down fn -> pass chord
        k up fn -> pass
        +50ms
        fn up -> pass
        # nothing is latched: the next press is an ordinary hold
        +2000ms
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"LongChordIsAbandonedOnce", R"(
        fn down -> pass press
        +800ms
        k down fn -> pass chord
        k repeat fn -> pass
        a down fn -> pass
        +1000ms
        k up fn -> pass
        a up fn -> pass
        fn up -> pass
    )"},
    {"ChordThenARealHoldDictates", R"(
        fn down -> pass press
        a down fn -> pass chord
        a up fn -> pass
        +100ms
        fn up -> pass
        +100ms
        fn down -> pass press
        +1500ms
        fn up -> pass release
    )"},
    {"ChordOnTheLatchingPressDropsTheLatch", R"(
        fn down -> pass press
        +100ms
        fn up -> pass release
        +200ms
        fn down -> pass press
        k down fn -> pass chord
        k up fn -> pass
        fn up -> pass
        +1000ms
        fn down -> pass press
        +1000ms
        fn up -> pass release
    )"},
    {"KeysWhileEndingALatchChangeNothing", R"(
        fn down -> pass press
        +100ms
        fn up -> pass release
        +200ms
        fn down -> pass press
        fn up -> pass
        +2000ms
        fn down -> pass release
        a down fn -> pass
        a up fn -> pass
        fn up -> pass
    )"},
    {"ModifiersAndEscapeDuringAHoldMakeNoChord", R"(
        escape accepts
        fn down -> pass press
        shift down fn -> pass
        shift up fn -> pass
        esc down fn -> swallow escape
        esc up fn -> swallow
        fn up -> pass release
    )"},
    {"FnWithOtherModifiersStillCounts", R"(
        fn down cmd shift -> pass press
        fn up cmd shift -> pass release
    )"},
    {"EscapeAcceptedIsSwallowedDownAndUp", R"(
        escape accepts
        fn down -> pass press
        +100ms
        fn up -> pass release
        +100ms
        fn down -> pass press
        fn up -> pass
        esc down -> swallow escape
        esc up -> swallow
        # the latch was dropped: the next press starts an ordinary hold
        +1000ms
        fn down -> pass press
        fn up -> pass release
    )"},
    {"EscapeRefusedPasses", R"(
        escape refuses
        esc down -> pass escape
        esc up -> pass
    )"},
    {"EscapeWithModifiersNeverAsks", R"(
        escape accepts
        esc down shift -> pass
        esc up shift -> pass
        esc down cmd -> pass
        esc down ctrl -> pass
        esc down opt -> pass
    )"},
    {"EscapeWithFnIsPlainEscape", R"(
        escape accepts
        esc down fn -> swallow escape
        esc up fn -> swallow
    )"},
    {"EscapeDuringHoldKeepsHold", R"(
        escape accepts
        fn down -> pass press
        esc down fn -> swallow escape
        esc up fn -> swallow
        fn up -> pass release
    )"},
    {"ReturnPassesWithoutAHandler", R"(
        ret down -> pass
        ret up -> pass
    )"},
    {"ReturnAcceptedIsSwallowedDownAndUp", R"(
        return accepts
        ret down -> swallow return
        ret up -> swallow
        ret down shift -> pass
        ret down ctrl -> pass
    )"},
    {"ReturnRefusedPasses", R"(
        return refuses
        ret down -> pass return
        ret up -> pass
    )"},
    {"KeysLetThroughAreReportedAsTyping", R"(
        typing watched
        escape accepts
        return refuses
        a down -> pass typed
        a up -> pass
        esc down -> swallow escape
        ret down -> pass return
        shift down -> pass
        combo ⌥ ⌘ K
        +1000ms
        opt down -> pass watch
        k down opt cmd -> swallow press
        k up opt cmd -> swallow release
        opt up -> pass
        k down -> pass typed
    )"},
    {"ActionCombinationsAreSwallowedWithTheirRepeatsAndRelease", R"(
        typing watched
        actions accept ⌥ K, ⌥ A
        k down opt -> swallow action:K
        k repeat opt -> swallow
        k up opt -> swallow
        opt up -> pass
        # the release counts even after the modifier came up first
        a down opt -> swallow action:A
        a up -> swallow
        # other combinations and the bare key are the application's
        k down opt cmd -> pass typed
        k down -> pass typed
        actions none
        k down opt -> pass typed
    )"},
    {"ActionCombinationTheWindowHasAlreadyIsNoAction", R"(
        actions accept ⌥ K
        k down opt delivered -> pass
        k up opt delivered -> pass
        k down opt -> swallow action:K
    )"},
    {"ActionCombinationRefusedPasses", R"(
        actions refuse ⌥ K
        k down opt -> pass action:K
        k up opt -> pass
    )"},
    {"ActionCombinationNeverHidesTheShortcut", R"(
        combo ⌥ K
        +1000ms
        actions accept ⌥ K
        k down opt -> swallow watch press
        k up opt -> swallow release
    )"},
    {"ComboHoldWithAutoRepeat", R"(
        combo ⌥ ⌘ K
        +1000ms
        opt down -> pass watch
        cmd down opt -> pass
        k down opt cmd -> swallow press
        k repeat opt cmd -> swallow
        k repeat opt cmd -> swallow
        +1000ms
        k up opt cmd -> swallow release
        cmd up opt -> pass
        opt up -> pass
    )"},
    {"ComboModifiersReleasedFirst", R"(
        combo ⌥ ⌘ K
        +1000ms
        k down opt cmd -> swallow watch press
        opt up cmd -> pass
        cmd up -> pass
        k repeat -> swallow
        +1000ms
        k up -> swallow release
        k down -> pass
        k up -> pass
    )"},
    {"ComboNearMissesPass", R"(
        combo ⌥ ⌘ K
        +1000ms
        k down opt -> pass watch
        k up opt -> pass
        k down shift cmd -> pass
        k up shift cmd -> pass
        k down ctrl opt cmd -> pass
        a down opt cmd -> pass
        k down -> pass
    )"},
    {"ComboUnconvertibleEventPasses", R"(
        combo ⌥ ⌘ X
        +1000ms
        bad down opt cmd -> pass watch
    )"},
    {"ComboOtherKeysPassDuringHold", R"(
        combo ⌃ ⌥ Space
        +1000ms
        space down ctrl opt -> swallow watch press
        a down ctrl opt -> pass
        a up ctrl opt -> pass
        space up ctrl opt -> swallow release
    )"},
    {"ComboDoubleTapLatches", R"(
        combo ⌥ ⌘ K
        +1000ms
        k down opt cmd -> swallow watch press
        +100ms
        k up opt cmd -> swallow release
        +200ms
        k down opt cmd -> swallow press
        k up opt cmd -> swallow
        +2000ms
        k down opt cmd -> swallow release
        k up opt cmd -> swallow
    )"},
    {"FnIgnoredWhileComboConfigured", R"(
        combo ⌥ ⌘ K
        +1000ms
        fn down -> pass watch
        fn up -> pass
    )"},
    {"RecordingFlagPassesEverything", R"(
        escape accepts
        recording on
        fn down -> pass
        fn up -> pass
        esc down -> pass
        esc up -> pass
        combo ⌥ ⌘ K
        +1000ms
        k down opt cmd -> pass
        k up opt cmd -> pass
        recording off
        k down opt cmd -> swallow watch press
    )"},
    {"ACombinationRecordedWorksAtOnce", R"(
        recording on
        combo ⌥ ⌘ K
        k down opt cmd -> pass
        k up opt cmd -> pass
        recording off
        k down opt cmd -> swallow watch press
        k up opt cmd -> swallow release
    )"},
    {"TapDisabledDuringComboHold", R"(
        combo ⌥ ⌘ K
        +1000ms
        k down opt cmd -> swallow watch press
        disabled -> pass release enable
        k up opt cmd -> pass
    )"},
    {"TapDisabledWhileIdle", R"(
        disabled -> pass enable
        disabled -> pass enable
    )"},
    {"TapDisabledIgnoresRecordingFlag", R"(
        fn down -> pass press
        recording on
        disabled -> pass release enable
    )"},
    {"CombinationCachedForOneSecond", R"(
        combo ⌥ ⌘ K
        +999ms
        k down opt cmd -> pass
        +1ms
        k down opt cmd -> swallow watch press
        k up opt cmd -> swallow release
        combo Fn
        +999ms
        fn down -> pass
        +1ms
        fn up -> pass watch
        fn down -> pass press
    )"},
    // The main thread stalls: events are handled later than they happened, and the holds
    // count on the events' own times.
    {"PressHandledLateIsStillAHold", R"(
        fn down @0ms -> pass press
        +1100ms
        fn up @1000ms -> pass release
        # this press waits 500 ms for the main thread: timed on the monitor's clock, the
        # 600 ms hold would be a 100 ms tap, and the next press would latch
        +500ms
        fn down @1100ms -> pass press
        +100ms
        fn up @1700ms -> pass release
        +100ms
        fn down @1800ms -> pass press
        +1000ms
        fn up @2800ms -> pass release
    )"},
    {"QuickTapReleasedLateStillLatches", R"(
        combo ⌥ ⌘ K
        +1000ms
        k down opt cmd @0ms -> swallow watch press
        +800ms
        # a 100 ms tap whose release waited 700 ms for the main thread
        k up opt cmd @100ms -> swallow release
        +10ms
        k down opt cmd @400ms -> swallow press
        +2000ms
        k up opt cmd @2400ms -> swallow
        +1000ms
        k down opt cmd @3400ms -> swallow release
        k up opt cmd @3500ms -> swallow
    )"},
    {"TapDisabledTimedOnTheEventClock", R"(
        # the tap's clock runs 5 s behind the monitor's
        +5000ms
        fn down @0ms -> pass press
        +100ms
        disabled -> pass release enable
        # 600 ms after that quick tap: no latch
        +600ms
        fn down @700ms -> pass press
        +1000ms
        fn up @1700ms -> pass release
    )"},
    {"TakenCombinationPressedStartsNothing", R"(
        combo ⌥ ⌘ K
        +1000ms
        taken on
        k down opt cmd -> pass watch taken
        k up opt cmd -> pass
        esc down -> pass escape
        taken off
        k down opt cmd -> swallow press
        k up opt cmd -> swallow release
    )"},
};

// Empty on purpose: it ties the table's row type to the parameterized test, and the state of a run
// lives in the MonitorScenario made inside the test body.
class ShortcutMonitorScenario : public testing::TestWithParam<Scenario> {};

// Runs once for each row of the table, so a failing script is reported under its own name and does
// not stop the others.
TEST_P(ShortcutMonitorScenario, PlaysAsScripted) {
    // A fresh scenario starts with the combination Fn, Escape refused, no Return or action handler
    // and nothing latched, so a script cannot depend on the one before it.
    MonitorScenario scenario;
    // The scripts contain modifier symbols such as ⌥ and ⌘, which must be decoded as UTF-8 to
    // match the combinations the monitor compares them with.
    const QStringList mismatches = scenario.run(QString::fromUtf8(GetParam().script));
    // run() goes on after a mismatch, so the message lists every step that differed; the later
    // ones may merely follow from the first.
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u'\n').toStdString();
}

// The generator names tests after their rows instead of their index, so a row can be inserted
// without renaming the others.
INSTANTIATE_TEST_SUITE_P(Monitor, ShortcutMonitorScenario, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             // googletest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which binds the name column of the
                             // table.
                             return std::string(info.param.name);
                         });

// Makes a timer tick now instead of after its interval. The timer must be active, because an
// inactive one has no valid id to put into the event.
void fireTimer(const QTimer* timer) {
    // QTimer emits timeout only for an event that carries its own id.
    QTimerEvent tick(timer->timerId());
    // sendEvent() delivers synchronously, so whatever is connected to the timeout has run when
    // this returns; it also leaves ownership of the event here, which is why a local object will
    // do. The cast is needed because the monitor hands out its timer as const.
    QCoreApplication::sendEvent(const_cast<QTimer*>(timer), &tick);
}

// Follows the monitor from a refused tap to a working one: two calls of start() and one tick fail,
// a second tick succeeds, and a further start() has nothing left to do.
TEST(ShortcutMonitorStart, RetriesEveryTwoSecondsUntilPermitted) {
    auto clock = std::make_shared<ManualClock>();
    auto owned = std::make_unique<FakeKeyboardTap>();
    // The reference is taken before the tap moves into the monitor, and it serves to change the
    // permission and read the counters later on.
    FakeKeyboardTap& tap = *owned;
    // Set before the first start(), which then fails and has to leave a retry timer behind.
    tap.permitted = false;
    int presses = 0;
    // Only the press callback counts something; it is used at the end to prove that events arrive
    // after the late start.
    ParloCore::ShortcutMonitor monitor([] { return QStringLiteral("Fn"); }, [&] { ++presses; },
                                       [] {}, [] { return false; }, std::move(owned), clock);

    monitor.start();
    EXPECT_FALSE(monitor.tapStarted());
    // An assertion that ends the test, since the next lines dereference the pointer.
    ASSERT_NE(monitor.retryTimer(), nullptr);
    EXPECT_TRUE(monitor.retryTimer()->isActive());
    EXPECT_EQ(monitor.retryTimer()->interval(), 2000);
    // The timer has to repeat: a failed attempt keeps it as it is and does not start it anew.
    EXPECT_EQ(monitor.retryTimer()->isSingleShot(), false);
    // Kept to compare identity below, so that a timer replaced by an equal one would be noticed.
    const QTimer* firstTimer = monitor.retryTimer();

    // Further failed attempts keep the one timer running.
    monitor.start();
    // The tick calls for an attempt of its own, which fails as well while permission is missing.
    fireTimer(monitor.retryTimer());
    EXPECT_EQ(monitor.retryTimer(), firstTimer);
    // Two calls of start() and one tick make three.
    EXPECT_EQ(tap.startAttempts, 3);
    // Counts the monitor's child timers, which would also reveal an extra one that retryTimer() no
    // longer points to.
    EXPECT_EQ(monitor.findChildren<QTimer*>().size(), 1);

    tap.permitted = true;
    // A QPointer turns null when its object is deleted, so the timer's end can be observed without
    // touching freed memory.
    const QPointer<QTimer> timer = const_cast<QTimer*>(monitor.retryTimer());
    // This tick succeeds, so the monitor gives up the timer from within that timer's own timeout.
    fireTimer(timer);
    EXPECT_TRUE(monitor.tapStarted());
    EXPECT_EQ(monitor.retryTimer(), nullptr);
    // The timer must still exist at this point: deleting it while it is emitting its signal would
    // pull it from under the running call. It is expected to be stopped and waiting for deletion.
    ASSERT_FALSE(timer.isNull());
    EXPECT_FALSE(timer->isActive());
    // Deferred deletions normally wait for the event loop, which is not running here, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    // A single entry shows that the failed attempts told the tap nothing and that the combination
    // followed the successful one.
    EXPECT_EQ(tap.calls, QStringList{QStringLiteral("watch Fn")});

    monitor.start();
    // The three failures and the successful tick make four; start() on a tap that already runs
    // adds no attempt.
    EXPECT_EQ(tap.startAttempts, 4);

    // A press of Fn is a flagsChanged event with the Fn flag set. The last value is a native code
    // other than 0, and no time is given.
    tap.deliver(ParloCore::KeyModel::flagsChanged,
                {ParloCore::KeyModel::Key::function, ParloCore::KeyModel::secondaryFnFlag, 1});
    EXPECT_EQ(presses, 1);
}

// The counterpart with permission from the beginning: one start() is enough, and no retry timer is
// ever seen.
TEST(ShortcutMonitorStart, StartsAtOnceWhenPermittedAndTellsTheTapTheCombination) {
    auto owned = std::make_unique<FakeKeyboardTap>();
    FakeKeyboardTap& tap = *owned;
    ParloCore::ShortcutMonitor monitor([] { return QStringLiteral("⌃ ⌥ K"); }, [] {}, [] {},
                                       [] { return false; }, std::move(owned),
                                       std::make_shared<ManualClock>());
    monitor.start();
    EXPECT_TRUE(monitor.tapStarted());
    EXPECT_EQ(monitor.retryTimer(), nullptr);
    // The tap gets the combination in the same text form that the callback returned, here with two
    // modifiers and a key.
    EXPECT_EQ(tap.calls, QStringList{QStringLiteral("watch ⌃ ⌥ K")});
}

} // namespace
} // namespace ParloTesting
